# Data and options that tsk fit refuses, each with a line saying why.
printf '1,2,3\n4,nan,6\n7,8,9\n' >nan.csv
tsk fit nan.csv -o m.fis; echo "status $?"
printf '1,5,3\n2,5,6\n3,5,9\n' >constant.csv
tsk fit constant.csv -o m.fis; echo "status $?"
printf '1,2,3\n4,5\n' >ragged.csv
tsk fit ragged.csv -o m.fis; echo "status $?"
printf '1,2,3\n' >one.csv
tsk fit one.csv -o m.fis; echo "status $?"
printf 'a,b\n1,x\n' >word.csv
tsk fit word.csv -o m.fis; echo "status $?"
tsk fit fit_train.csv --outputs 3 -o m.fis; echo "status $?"
tsk fit fit_train.csv --check nan.csv -o m.fis; echo "status $?"
printf '1,2\n3,4\n' >narrow.csv
tsk fit fit_train.csv --check narrow.csv -o m.fis; echo "status $?"
tsk fit fit_train.csv; echo "status $?"
tsk fit fit_train.csv -o m.dat; echo "status $?"
tsk fit fit_train.csv -o m.fis --tuning fast; echo "status $?"
tsk fit fit_train.csv -o m.fis --type sigmf; echo "status $?"
tsk fit fit_train.csv -o m.fis --functions 2,2,2; echo "status $?"
tsk fit missing.csv -o m.fis; echo "status $?"
ls m.* 2>/dev/null || echo "no model written"
