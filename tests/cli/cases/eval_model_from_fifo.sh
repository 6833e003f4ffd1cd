# A model given as a FIFO is opened once and read once; a second open would
# wait for a writer that never comes (timeout ends such a run with 124).
bounded() { timeout 20 "$@"; }
mkfifo model.txt model.fis
for round in 1 2 3 4 5; do
  bounded sh -c 'cat two_outputs.txt >model.txt' &
  bounded "${program[@]}" eval model.txt points.csv >txt.out 2>/dev/null; txt=$?
  wait
  bounded sh -c 'cat plant.fis >model.fis' &
  bounded "${program[@]}" eval model.fis states.csv >fis.out 2>/dev/null; fis=$?
  wait
  echo "txt $txt fis $fis"
done
tsk eval two_outputs.txt points.csv 2>/dev/null | cmp - txt.out && tsk eval plant.fis states.csv 2>/dev/null | cmp - fis.out
