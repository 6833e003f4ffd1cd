# The ends of the input: a last row without a line end, a header alone, no
# rows at all, blank lines only, a NUL byte inside a row.
printf '0.5,1,-0.25' | tsk eval two_outputs.txt
echo "status $?"
printf 'a,b,c\n' | tsk eval two_outputs.txt --header
echo "status $?"
printf '' | tsk eval two_outputs.txt
echo "status $?"
printf '\n  \n\t\r\n' | tsk eval two_outputs.txt
echo "status $?"
printf '0.5,1\0,-0.25\n' | tsk eval two_outputs.txt
echo "status $?"
printf 'a\0,b,c\n' | tsk eval two_outputs.txt
echo "status $?"
# A first row with a number among its fields is a faulty row, not a header.
printf '0.5,1x,-0.25\n0.5,1,-0.25\n' | tsk eval two_outputs.txt
echo "status $?"
# The rows before a faulty one are written, with their warnings, before the fault is told.
printf '2,-1.5,0.5\nnan,0,0\n1,x,2\n0.5,1,-0.25\n' | tsk eval two_outputs.txt
