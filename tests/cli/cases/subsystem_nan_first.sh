tsk subsystem two_outputs.txt "[NaN 1]" "[1 2]"
