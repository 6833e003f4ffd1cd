tsk subsystem --help && tsk eval -h && tsk help linearize && tsk list --help && tsk convert --help && tsk show --help
