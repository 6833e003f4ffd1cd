# The same as JSON, for a model the library takes and one it refuses.
tsk show plant.fis --json
tsk show two_outputs.txt --json
tsk show mamdani.fis --json
