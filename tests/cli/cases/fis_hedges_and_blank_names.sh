# What the toolboxes write and the library cannot hold: a hedge (an index such
# as 1.3, "very") and a NOT (-2) pass the FIS file reader and are refused by
# the normalising import, which names them.
sed 's/^1 1, 1 (1) : 1$/1.3 1, 1 (1) : 1/' plant.fis >hedge.fis
sed 's/^2 2, 2 (1) : 1$/2 -2, 2 (1) : 1/' plant.fis >not.fis
sed 's/^1 2, 3 (1) : 1$/1 2, -3 (1) : 1/' plant.fis >not_consequent.fis
for model in hedge.fis not.fis not_consequent.fis; do
  echo 1,0 | tsk eval $model
  echo "status $?"
done
tsk show hedge.fis
echo "status $?"
# Input names with blanks, in a header whose names are separated by commas or
# semicolons; blanks alone still separate names without them.
sed "s/Name='level'/Name='tank level'/" plant.fis >blanks.fis
printf 'tank level, flow\n1,0\n' | tsk eval blanks.fis
printf 'tank level;flow\n1;0\n' | tsk eval blanks.fis
printf 'level flow\n1 0\n' | tsk eval plant.fis
printf 'tank level flow\n1 0\n' | tsk eval blanks.fis
