# The reduced model keeps the source's name, variable names and ranges; with
# --declared it has the MEX function's form: Input1, Output1 and -100 to 100.
tsk subsystem plant.fis 1 2 | grep -E "^(Name|Range)="
echo "--declared"
tsk subsystem plant.fis 1 2 --declared | grep -E "^(Name|Range)="
