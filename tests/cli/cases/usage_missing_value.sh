tsk list two_outputs.txt --precision
