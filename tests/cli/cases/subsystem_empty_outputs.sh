tsk subsystem two_outputs.txt "[]" 1
