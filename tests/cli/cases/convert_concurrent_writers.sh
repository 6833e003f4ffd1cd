# Two writers of one file at once, and a reader watching it: the reader only
# ever sees one whole model, and both writers succeed.
tsk convert plant.fis one.fis && tsk convert two_outputs.txt other.fis || exit 1
cp one.fis out.fis
writers_failed=0 mixed=0
for round in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
  tsk convert plant.fis out.fis & first=$!
  tsk convert two_outputs.txt out.fis & second=$!
  while kill -0 "$first" 2>/dev/null || kill -0 "$second" 2>/dev/null; do
    cat out.fis >seen.fis
    cmp -s seen.fis one.fis || cmp -s seen.fis other.fis || mixed=$((mixed + 1))
  done
  wait "$first" || writers_failed=$((writers_failed + 1))
  wait "$second" || writers_failed=$((writers_failed + 1))
  cmp -s out.fis one.fis || cmp -s out.fis other.fis || mixed=$((mixed + 1))
done
echo "writers failed: $writers_failed, mixed or empty: $mixed"
rm -f seen.fis
echo "files beside out.fis: $(ls | grep -c "^out\.fis.")"
