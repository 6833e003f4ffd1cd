for option in "--precision 0" "--precision 18" "--precision 4.5" "--inputs a,b" "--inputs a,,b" "--outputs y1,y2,y3"; do
  tsk list two_outputs.txt $option
  echo "status $?"
done
