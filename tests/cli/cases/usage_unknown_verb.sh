tsk frobnicate two_outputs.txt
