# Ranges and grouping brackets select what the plain lists select.
same() {  # same ARGS-A -- ARGS-B: both selections give the same reduced model
  tsk subsystem two_outputs.txt "$1" "$2" >a.fis 2>&1
  tsk subsystem two_outputs.txt "$3" "$4" >b.fis 2>&1
  if cmp -s a.fis b.fis; then echo "same: $1 $2 = $3 $4"; else echo "differ: $1 $2 / $3 $4"; fi
}
same "[1:1 2:2]" "1:2" "1 2" "1 2"
same "1,1,1,2,2" "1:3 1:2" "1 1 1 2 2" "1 2 3 1 2"
same "[1 1] [2]" "[3:-2:1] [2]" "1 1 2" "3 1 2"
same "1 1 2" "[1:2:3, 2]" "1 1 2" "1 3 2"
same "[1:0.5:2]" "1 1 1" "1 1 2" "1 1 1"
# Empty ranges, a range counted beyond any model, and malformed forms.
tsk subsystem two_outputs.txt "3:1" "1:0"
tsk subsystem two_outputs.txt "1:1e9" "1:1e9"
for bad in "1:" ":2" "1:2:3:4" "1::2" "[1 2" "1 2]" "[[1]]" "1:inf" "nan:2"; do
  tsk subsystem two_outputs.txt "$bad" "1"
done
