tsk simulate tank.fis --u inflow.csv --steps 3
tsk simulate tank.fis --x0 0.2 --u inflow.csv --reading sideways --steps 3
tsk simulate tank.fis --x0 0.2 --u inflow.csv --steps 3 --until 4
tsk simulate tank.fis --x0 0.2,0.1 --u inflow.csv --steps 3
tsk simulate tank.fis --x0 0.2 --steps 3
tsk simulate tank.fis --x0 0.2 --u doubling.txt --steps 3
tsk simulate tank.fis --x0 0.2 --u missing.csv --steps 3
tsk simulate tank.fis --x0 0.2 --controller plant.fis --steps 3
tsk simulate tank.fis --x0 0.2 --controller level_controller.fis --dt 0 --steps 3
