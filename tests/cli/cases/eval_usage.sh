tsk eval; echo "status $?"
tsk eval two_outputs.txt points.csv states.csv; echo "status $?"
