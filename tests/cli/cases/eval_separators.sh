# Commas, semicolons, blanks and TABs separate the values of a row alike;
# a trailing comma or semicolon is allowed; an empty value is not.
printf '0.5,1,-0.25\n0.5;1;-0.25\n0.5 1 -0.25\n0.5\t1\t-0.25\n 0.5 ; 1 ;\t-0.25 ;\r\n0.5\t\t1  -0.25,\n' |
  tsk eval two_outputs.txt
echo "status $?"
printf '0.5,,1\n' | tsk eval two_outputs.txt
echo "status $?"
printf ';0.5,1,2\n' | tsk eval two_outputs.txt
