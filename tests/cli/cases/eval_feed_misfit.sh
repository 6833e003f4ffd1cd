tsk eval feeder.txt states.csv --feed two_outputs.txt
