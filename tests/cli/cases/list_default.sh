tsk list two_outputs.txt && tsk list plant.fis
