tsk linearize two_outputs.txt --x 0.5,1 --u -0.25 --form declared
