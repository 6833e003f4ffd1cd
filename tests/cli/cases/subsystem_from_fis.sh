tsk subsystem plant.fis 1,1 3,1
