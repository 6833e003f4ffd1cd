# The tank alone under a fixed valve, as text; a discrete reading of a
# doubling map, whose one fixed point 0 is unstable; refusals.
tsk equilibria tank.fis --u 0.5 --precision 6
tsk equilibria doubling.txt --reading discrete
tsk equilibria tank.fis
tsk equilibria tank.fis --u 0.5,1
tsk equilibria tank.fis --controller doubling.txt --precision 6
tsk equilibria tank.fis --controller plant.fis
