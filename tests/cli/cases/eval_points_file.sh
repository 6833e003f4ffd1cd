tsk eval two_outputs.txt points.csv
