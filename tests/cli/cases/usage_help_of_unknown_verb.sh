tsk help frobnicate
