tsk list two_outputs.txt -o no_such_folder/listing.txt
