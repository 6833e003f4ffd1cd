tsk list two_outputs.txt --precision 4 --inputs speed,load,"set point" --outputs y1,y2
