tsk convert output_without_rules.fis out.txt; echo "status $?"
tsk convert output_without_rules.fis out.fis; echo "status $?"
[ -e out.txt ] || [ -e out.fis ] || echo "no file written"
