# Results for standard output need no temporary folder, nor any file.
# (wine itself needs TMPDIR: for Windows builds only the Windows names change.)
[ "${TSK_CLI_CRLF:-}" = 1 ] || export TMPDIR="$PWD/no_such_folder"
export TMP="$PWD/no_such_folder" TEMP="$PWD/no_such_folder"
before=$(ls)
tsk list plant.fis --precision 3 --inputs a,b; echo "status $?"
tsk subsystem plant.fis 1 1 | head -3; echo "status ${PIPESTATUS[0]}"
[ "$(ls)" = "$before" ] && echo "no file made"
