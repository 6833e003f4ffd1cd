tsk subsystem two_outputs.txt "[1 NaN]" "[1 1]"
