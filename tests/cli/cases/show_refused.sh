# A FIS file the library refuses: what the file holds, the library's report,
# and exit status 3.
tsk show mamdani.fis
echo "status $?"
tsk show bad_params.fis
echo "status $?"
# A repeated name is labelled as in a model the library takes.
sed "s/Name='flow'/Name='level'/" mamdani.fis >twins.fis
tsk show twins.fis
echo "status $?"
# Files that cannot be read at all, and usage.
tsk show truncated.fis
tsk show missing.fis
tsk show plant
tsk show plant.fis two_outputs.txt
