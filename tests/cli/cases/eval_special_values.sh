tsk eval two_outputs.txt special_values.csv
