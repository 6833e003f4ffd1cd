# A line longer than any row of the model could be is refused, after the rows
# before it; memory stays bounded on an endless line.
{ printf '0.5,1,-0.25\n'; head -c 5000 /dev/zero; } | tsk eval two_outputs.txt
echo "status $?"
tsk eval two_outputs.txt /dev/zero
echo "status $?"
{ printf '0.5,1,-0.25\n1'; printf '%01100d' 0; printf ',0,0\n'; } | tsk eval two_outputs.txt
echo "status $?"
# A long row within the bound is read.
{ printf '0.5'; printf '%0200d' 0; printf ',1,-0.25\n'; } | tsk eval two_outputs.txt
