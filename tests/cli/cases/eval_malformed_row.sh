tsk eval two_outputs.txt malformed_row.csv
