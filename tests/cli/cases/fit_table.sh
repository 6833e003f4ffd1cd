# A table with a header row: the model keeps its names and ranges, the
# summary gives the sizes and errors, and tsk eval reproduces the checking
# error from the written model.
tsk fit fit_train.csv --check fit_check.csv -o fitted.fis --epochs 15
echo "status $?"
grep -E "^(Name|Range)=" fitted.fis
tail -n +2 fit_check.csv | cut -d, -f1,2 | tsk eval fitted.fis >outputs.txt
tail -n +2 fit_check.csv | cut -d, -f3 | paste -d' ' - outputs.txt |
  awk '{ s += ($1 - $2)^2; n++ } END { printf "checking RMSE by tsk eval: %.6g\n", sqrt(s / n) }'
# Two outputs, a TXT model, a grid of 3 triangles per input, no tuning.
paste -d, fit_train.csv <(cut -d, -f1 fit_train.csv) >two.csv
tsk fit two.csv --outputs 2 --functions 3 --type trimf --tuning none -o two.txt
echo "status $?"
# Whitespace columns without a header, clustering.
tail -n +2 fit_train.csv | tr , ' ' >plain.txt
tsk fit plain.txt --structure cmeans --clusters 3 -o clusters.fis --epochs 5
echo "status $?"
grep -c "gaussmf" clusters.fis
