tsk list plant.fis --precision 6 -o listing.txt && cat listing.txt
