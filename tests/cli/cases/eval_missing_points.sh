tsk eval two_outputs.txt missing.csv
