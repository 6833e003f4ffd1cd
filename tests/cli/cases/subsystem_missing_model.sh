tsk subsystem missing.txt 1 1
