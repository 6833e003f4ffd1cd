tsk convert plant.fis once.fis &&
tsk convert once.fis twice.fis &&
cmp once.fis twice.fis && cat once.fis
