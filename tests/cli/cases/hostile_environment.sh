# tsk where its environment fails it: each row a report and a status, never
# the end by a signal nobody asked for, a hang or a success that is not one.
# Rows are LABEL|COMMANDS, run in a subshell whose output reaches the
# transcript through a pipe, so that a file size limit stays inside its row.
# An endless input comes from `yes` under a timeout: "writer ended: 124"
# would mean that tsk went on reading after its output had failed. Rows with
# pipes ignore SIGPIPE, as a caller may have made tsk do, so that they end
# alike wherever the test runs (a shell cannot undo an ignored SIGPIPE).
while IFS='|' read -r label commands; do
  echo "== $label"
  (eval "$commands") 2>&1 | cat
  echo "status ${PIPESTATUS[0]}"
done <<'ROWS'
file size limit: convert|ulimit -f 0; tsk convert plant.fis out.txt
file size limit: list -o|ulimit -f 0; tsk list plant.fis -o out.txt
file size limit: subsystem -o|ulimit -f 0; tsk subsystem plant.fis 1 1 -o out.fis
file size limit: standard output|ulimit -f 0; tsk list plant.fis >printed.txt
full disk: standard output|tsk show plant.fis >/dev/full
full disk: eval of endless input|trap '' PIPE; (timeout 60 yes 0.5,1 2>/dev/null; echo "writer ended: $?" >&2) | tsk eval plant.fis >/dev/full
reader gone, SIGPIPE ignored|trap '' PIPE; (timeout 60 yes 0.5,1 2>/dev/null; echo "writer ended: $?" >&2) | tsk eval plant.fis | head -c 1 >/dev/null; exit ${PIPESTATUS[1]}
standard output closed|tsk list plant.fis >&-
standard input closed|tsk eval two_outputs.txt <&-
all three closed, output to a file|tsk list plant.fis -o closed.txt <&- >&- 2>&-; status=$?; tsk list plant.fis | cmp - closed.txt && echo "closed.txt as printed"; exit $status
TMPDIR a file|TMPDIR=$PWD/plant.fis tsk convert plant.fis tmpdir.txt && tsk list tmpdir.txt --precision 3
HOME unset|unset HOME; tsk show plant.fis
decimal comma locale|{ export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8; } 2>/dev/null; echo 3,0.5 | tsk eval plant.fis --precision 5; tsk list plant.fis --precision 3
ROWS
echo "temporaries left: $(ls | grep -c '\.tmp$')"
for f in out.txt out.fis; do [ -e "$f" ] && echo "$f made"; done
echo done
