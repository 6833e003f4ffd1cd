tsk eval two_outputs.txt short_row.csv
