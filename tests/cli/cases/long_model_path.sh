# A model path of 256 characters or more: the verbs read it; subsystem, which
# passes the name to the MEX function as MATLAB would, says why it cannot.
folder=$(printf 'folder_%02d_abcdefghijklmnopqrstuvwxyz/' 1 2 3 4 5 6 7 8)
mkdir -p "$folder"
cp plant.fis "$folder/plant.fis"
cp two_outputs.txt "$folder/two_outputs.txt"
echo "path of ${#folder} characters and more"
tsk eval "$folder/plant.fis" states.csv >/dev/null 2>&1; echo "eval fis: $?"
tsk eval "$folder/two_outputs.txt" points.csv >/dev/null 2>&1; echo "eval txt: $?"
tsk list "$folder/plant.fis" >/dev/null; echo "list: $?"
tsk subsystem "$folder/plant.fis" 1 1 2>&1 | sed "s|$folder|FOLDER/|"; echo "subsystem: ${PIPESTATUS[0]}"
