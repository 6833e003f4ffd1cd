# The training curve as PNG and SVG.
tsk fit fit_train.csv --check fit_check.csv -o m.fis --epochs 5 --curve curve.png >/dev/null
echo "status $?"
head -c 4 curve.png | tail -c 3; echo
tsk fit fit_train.csv -o m.fis --epochs 5 --curve curve.svg >/dev/null
echo "status $?"
head -c 38 curve.svg; echo
tsk fit fit_train.csv -o m.fis --curve curve.jpg; echo "status $?"
