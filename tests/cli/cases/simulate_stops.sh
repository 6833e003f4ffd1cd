# A doubling state leaves its range, then diverges; a NaN in the table stops the run.
tsk simulate doubling.txt --x0 0.3 --steps 40 -o run.csv; echo "status $?"; tail -2 run.csv
printf '0,0.5\n2,nan\n' > bad.csv
tsk simulate tank.fis --x0 0.2 --u bad.csv --steps 4
