# A folder given as POINTS opens but cannot be read.
mkdir folder
tsk eval two_outputs.txt folder
