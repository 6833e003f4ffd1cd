tsk eval two_outputs.txt --bogus 1
