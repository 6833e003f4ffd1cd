tsk
