# Without --precision each number has its shortest form that reads back
# exactly: 0.9, 10, 1e+05, 123456789012, 1/3 with 16 digits and 0.1+0.2 with 17.
tsk list shortest_numbers.txt
tsk list shortest_numbers.txt --precision 3
# The model's own names, unless --inputs or --outputs give others.
tsk list plant.fis --outputs opening
