tsk linearize fewer_inputs.txt --x 1,2
