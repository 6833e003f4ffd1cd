# --select reads the two lists from a file or standard input: two rows, or
# one output and rule pair per line; the result is that of the lists given.
tsk subsystem two_outputs.txt "1 1 2" "1 3 2" >expected.fis
printf '1 1 2\n1 3 2\n' >rows.txt
printf '1 1\n1 3\n\n2 2\n' >pairs.txt
printf '[1 1:2]\n[1:2:3 2]\n' >ranges.txt
for file in rows.txt pairs.txt ranges.txt; do
  tsk subsystem two_outputs.txt --select "$file" | cmp -s - expected.fis && echo "$file: same"
done
printf '1,1\n1,3\n2,2\n' | tsk subsystem two_outputs.txt --select - | cmp -s - expected.fis &&
  echo "standard input: same"
# Refusals.
printf '1 1\n1 3\n' | tsk subsystem two_outputs.txt --select -
printf '1 2 3\n' | tsk subsystem two_outputs.txt --select -
printf '1 x\n' | tsk subsystem two_outputs.txt --select -
tsk subsystem two_outputs.txt --select missing.txt
tsk subsystem two_outputs.txt "1" "1" --select rows.txt
