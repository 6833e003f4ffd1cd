tsk linearize overflow.txt --x 1; echo "status $?"
tsk linearize overflow.txt --x 1 --step 0.5; echo "status $?"
