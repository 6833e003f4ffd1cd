tsk convert plant.fis plant.txt && cat plant.txt
