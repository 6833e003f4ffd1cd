tsk subsystem two_outputs.txt "[2 1]" "[2 2]" -o reduced.txt && cat reduced.txt
