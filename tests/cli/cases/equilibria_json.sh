tsk equilibria doubling.txt --reading discrete --json
