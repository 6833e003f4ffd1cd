tsk plot plant.fis --input 1 -o picture.png
