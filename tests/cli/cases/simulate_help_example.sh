tsk simulate tank.fis --reading continuous --x0 0.2 --u inflow.csv \
  --until 20 --dt 0.5 -o run.csv && tsk simulate tank.fis --reading continuous --x0 0.2 \
  --u inflow.csv --until 20 --dt 0.5 --precision 6 | sed -n '1,3p;21,23p;$p'
