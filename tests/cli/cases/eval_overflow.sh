printf '1\n0\n' | tsk eval overflow.txt
