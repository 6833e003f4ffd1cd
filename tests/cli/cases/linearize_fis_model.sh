tsk linearize plant.fis --x 3 --u 0.25
