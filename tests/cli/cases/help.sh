tsk --help
