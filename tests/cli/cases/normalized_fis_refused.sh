# What cannot be represented is refused with one line naming it.
tsk list not_antecedent.fis
echo "status $?"
tsk subsystem not_antecedent.fis 1 1 --normalize
