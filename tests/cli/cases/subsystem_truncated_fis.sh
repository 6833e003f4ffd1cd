tsk subsystem truncated.fis 1 1
