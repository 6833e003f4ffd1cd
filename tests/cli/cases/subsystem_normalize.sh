# subsystem reads a FIS file as the MEX function does, unless --normalize.
tsk subsystem toolbox_forms.fis "[1 1 2]" "[1 2 1]"
echo "status $?"
tsk subsystem toolbox_forms.fis "[1 1 2]" "[1 2 1]" --normalize -o reduced.txt
echo "status $?"
cat reduced.txt
tsk subsystem plant.fis 1 1 --normalize --normalize
