tsk codegen plant.fis; echo "status $?"
tsk codegen plant.fis -o plant.h; echo "status $?"
tsk codegen plant.fis -o my-plant.c; echo "status $?"
tsk codegen plant.fis -o plant.c --name int; echo "status $?"
tsk codegen missing.fis -o plant.c; echo "status $?"
tsk codegen fewer_inputs.txt -o fewer.c; echo "status $?"
tsk codegen plant.fis -o no/such/plant.c; echo "status $?"
tsk codegen plant.fis -o controller.c --name ctl --float && grep -e '^int' controller.h; echo "status $?"
ls *.c *.h
