# The model file's name decides its format by the library's one rule: the
# last three letters in any case, .fll and .fcl as well as .fis and .txt.
# Each file written reads back as the same model: tsk eval gives the same
# outputs from all four (a TXT file keeps 10 significant digits).
for name in M.FIS m.Txt m.fll m.FCL; do
  tsk fit fit_train.csv -o "$name" --tuning none | grep Written
  echo "status ${PIPESTATUS[0]}"
done
grep -c "^Engine:" m.fll
grep -c "^FUNCTION_BLOCK" m.FCL
tail -n +2 fit_check.csv | cut -d, -f1,2 >points.txt
tsk eval M.FIS <points.txt >fis.out
for name in m.Txt m.fll m.FCL; do
  tsk eval "$name" <points.txt | paste -d' ' fis.out - |
    awk -v name="$name" '{ d = $1 - $2; if (d < 0) d = -d; if (d > worst) worst = d }
      END { print name ": " NR " points, " (worst < 1e-8 ? "as" : "unlike") " M.FIS" }'
done
# Names without one of the four endings are refused before any fitting.
tsk fit fit_train.csv -o m.json; echo "status $?"
tsk fit fit_train.csv -o m.fi; echo "status $?"
ls m.json m.fi 2>/dev/null || echo "no model written"
