# What plot refuses, and a file it cannot write.
tsk plot plant.fis --input 1
tsk plot plant.fis --input 1 -o picture.jpg
tsk plot plant.fis -o picture.png
tsk plot plant.fis --input 1 --surface 1 -o picture.png
tsk plot plant.fis --input 3 -o picture.png
tsk plot plant.fis --input speed -o picture.png
tsk plot plant.fis --input 1 --x 1 -o picture.png
tsk plot plant.fis --surface valve --x level -o picture.png
tsk plot plant.fis --surface rate --x level --y flow -o picture.png
tsk plot plant.fis --surface valve --x level --y speed -o picture.png
tsk plot plant.fis --surface valve --x level --y level -o picture.png
tsk plot plant.fis --surface valve --x level --y flow --at 1,2,3 -o picture.png
tsk plot fewer_inputs.txt --surface 1 --x 1 --y 2 -o picture.png
tsk plot plant.fis --input 1 -o missing/picture.png
ls picture.png missing 2>&1
