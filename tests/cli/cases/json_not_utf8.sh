# Names and paths that are not UTF-8 (a Latin-1 file, a Latin-1 file name) in
# JSON: each stray byte as U+FFFD, the rest of the text as it is.
latin1=$(printf 'temp\260C')
sed "s/Name='level'/Name='$latin1'/" plant.fis >"$(printf 'caf\351.fis')"
tsk show "$(printf 'caf\351.fis')" --json
echo 1,0 | tsk eval "$(printf 'caf\351.fis')" --json
tsk linearize "$(printf 'caf\351.fis')" --x 1 --u 0 --json
