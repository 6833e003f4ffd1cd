tsk convert plant.fis plant.fll &&
tsk convert plant.fll plant.fcl &&
tsk convert plant.fcl again.fll &&
cmp plant.fll again.fll && cat plant.fcl
tsk convert min_and.fis min_and.fll && grep conjunction min_and.fll
tsk convert min_and.fis min_and.txt; echo "status $?"
tsk convert missing.fll out.fis; echo "status $?"
tsk convert plant.fll no_such_folder/out.fcl; echo "status $?"
