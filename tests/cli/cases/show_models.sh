# The structure of a FIS file and of a TXT model: names (or default labels),
# ranges, functions by type (a function several rules share counted once),
# rules per output, an output without rules included.
tsk show plant.fis
tsk show two_outputs.txt
tsk show output_without_rules.fis
