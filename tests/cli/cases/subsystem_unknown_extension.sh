tsk subsystem two_outputs.dat 1 1
