# The example of every verb's help (and so of the manual page, made from the
# help) runs as written on the files shipped in examples/, in a folder of
# their own: each example (its lines joined), what it prints on standard
# error and its status.
examples=$(dirname "$case_file")/../../../examples
mkdir shipped && cp "$examples"/*.* shipped/
cd shipped || exit 1
verbs=$(tsk --help | sed -n '/^Verbs:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
for verb in $verbs; do
  example=$(tsk "$verb" --help | awk '/^Example: / { sub(/^Example: /, ""); line = $0; going = 1; next }
    going && /^[ \t]+[^ \t]/ { sub(/^[ \t]+/, ""); line = line " " $0; next } { going = 0 }
    END { print line }')
  [ -n "$example" ] || { echo "$verb: no example"; continue; }
  echo "$ $example"
  eval "$example" >/dev/null
  echo "status $?"
done
