# The controller alone, then with a reference added to its output; discrete
# steps are printed in full, continuous ones to 6 digits.
tsk simulate tank.fis --controller level_controller.fis --reading continuous --x0 0.2 \
  --until 3 --precision 6
printf 't,valve\n0,0\n1,-0.2\n' > step.csv
tsk simulate tank.fis --controller level_controller.fis --u step.csv --x0 0.2 --steps 3
