# A, B and y0 as arrays, the point keyed by the input names.
tsk linearize two_outputs.txt --x 1,2 --u 3 --json
tsk linearize plant.fis --x 1 --u 0.5 --json
