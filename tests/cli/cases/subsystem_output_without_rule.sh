tsk subsystem two_outputs.txt "[1 1]" "[1 2]"
