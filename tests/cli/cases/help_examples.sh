# The example of every verb's help (and so of the manual page, made from the
# help) runs as written on the models shipped in examples/, in a folder of
# their own: each example, what it prints on standard error and its status.
examples=$(dirname "$case_file")/../../../examples
mkdir shipped && cp "$examples/plant.fis" "$examples/plant.txt" "$examples/power.csv" shipped/
cd shipped || exit 1
verbs=$(tsk --help | sed -n '/^Verbs:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
for verb in $verbs; do
  example=$(tsk "$verb" --help | sed -n 's/^Example: //p')
  [ -n "$example" ] || { echo "$verb: no example"; continue; }
  echo "$ $example"
  eval "$example" >/dev/null
  echo "status $?"
done
ls
