# A first row of names is a header: checked against a FIS file's input names,
# counted against a TXT model's inputs; --header writes the output names.
printf 'level,flow\n1,0.5\n' | tsk eval plant.fis --header
echo "status $?"
printf 'level\tflow\n1\t0.5\n' | tsk eval plant.fis
echo "status $?"
printf 'flow,level\n1,0.5\n' | tsk eval plant.fis
echo "status $?"
printf 'level,flow,extra\n1,0.5\n' | tsk eval plant.fis
echo "status $?"
printf 'a;b;c\n0.5;1;-0.25\n' | tsk eval two_outputs.txt --header
echo "status $?"
printf '1,2,3\nx,y,z\n' | tsk eval two_outputs.txt
echo "status $?"
printf 'Input1 Input2\n0.5 1\n' | tsk eval two_outputs.txt --feed feeder.txt --header
