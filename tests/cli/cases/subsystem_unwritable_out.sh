tsk subsystem two_outputs.txt 1,2 1,1 -o no_such_folder/reduced.fis
