tsk linearize no_external_inputs.txt --x 0.5,1
