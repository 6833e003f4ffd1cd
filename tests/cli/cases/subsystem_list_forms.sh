tsk subsystem two_outputs.txt 1,1,2 "3 1 2" -o row.fis &&
tsk subsystem two_outputs.txt "[1;1;2]" "[3;1;2]" -o column.fis &&
tsk subsystem two_outputs.txt "[1, 1, 2]" "[3,1,2]" -o commas.fis &&
cmp row.fis column.fis && cmp row.fis commas.fis && echo "the same reduced model"
