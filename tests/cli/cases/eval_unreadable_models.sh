for model in empty.txt truncated.txt truncated.fis huge_counts.txt unknown_type.txt missing.txt mamdani.fis notes.dat; do
  tsk eval "$model" points.csv
  echo "status $?"
done
