tsk subsystem two_outputs.txt "[1 2]" "[1;2]"
