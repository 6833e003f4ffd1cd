for list in "[1 2" "1 2]" "[1 x]" "1,,2" "[1 2; 3]" "[[1]]" "1 - 2"; do
  tsk subsystem two_outputs.txt "$list" 1
  echo "status $?"
done
