# Each result comes out before the next row is sent: a second row is written
# only once the first result has been read back from tsk.
mkfifo in out
tsk eval two_outputs.txt <in >out &
exec 3>in 4<out
printf '0.5,1,-0.25\n' >&3
timeout 30 head -n 1 <&4 >first.txt
status=$?
printf '2,-1.5,0.5\n' >&3
exec 3>&-
cat <&4
wait
echo "first read: status $status, $(cat first.txt)"
