tsk eval two_outputs.txt states.csv --feed feeder.txt
