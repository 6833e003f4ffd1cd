# A FIS file in the toolboxes' other forms is read through the normalising
# import by every verb that reads a model: one warning per change, status 0.
echo "5, 0" | tsk eval toolbox_forms.fis
echo "status $?"
tsk list toolbox_forms.fis --precision 3
echo "status $?"
tsk convert toolbox_forms.fis converted.txt 2>/dev/null
echo "status $?"
tsk linearize converted.txt --x 5,0
tsk show toolbox_forms.fis 2>/dev/null
