tsk subsystem two_outputs.txt "[1 1 2]" "[3 1 2]"
