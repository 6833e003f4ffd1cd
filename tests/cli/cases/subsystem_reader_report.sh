tsk subsystem mamdani.fis 1 1
