# A NaN output and an infinite one get different warnings; a row at which no
# rule of an output fires is named; the exit status stays 0.
printf 'nan,0,0\n2,-1.5,0.5\n0.5,1,-0.25\n' | tsk eval two_outputs.txt
echo "status $?"
printf '1\n' | tsk eval overflow.txt
