tsk eval fewer_inputs.txt points.csv
