# One JSON object per row, keyed by the model's names; NaN as null.
printf '1,0.5\nnan,0\n' | tsk eval plant.fis --json
tsk eval two_outputs.txt states.csv --feed feeder.txt --json
tsk eval plant.fis points.csv --json --precision 3
