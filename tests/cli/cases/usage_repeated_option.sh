tsk list two_outputs.txt -o a.txt -o b.txt
