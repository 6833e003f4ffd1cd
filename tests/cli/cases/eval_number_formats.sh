# --precision and --format shape every number of eval and linearize; NaN and
# infinities keep their one spelling.
tsk eval two_outputs.txt points.csv --precision 3
tsk eval two_outputs.txt special_values.csv --format %+.2e
tsk eval two_outputs.txt points.csv --format=%8.3f
tsk linearize two_outputs.txt --x 1,2 --u 3 --precision 5
for bad in %d %s %.3 %5.2fx %% %100g %.100g 'x%g' %lf '%g%g'; do
  tsk eval two_outputs.txt points.csv --format "$bad"
done
tsk eval two_outputs.txt points.csv --precision 18
tsk eval two_outputs.txt points.csv --precision 4 --format %g
