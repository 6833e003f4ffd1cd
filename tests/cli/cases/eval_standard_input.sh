tsk eval two_outputs.txt < points.csv &&
printf '0.5 1 -0.25\n' | tsk eval two_outputs.txt -
