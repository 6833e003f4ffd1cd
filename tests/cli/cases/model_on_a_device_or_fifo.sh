# A model that is a device is refused before anything is read from it (a
# link to /dev/zero would otherwise be read up to the size limit); and the
# model of subsystem --select is looked for before the selection, which may
# be a FIFO no writer ever opens (timeout ends such a run with 124).
ln -s /dev/zero zero.fis
timeout 20 "${program[@]}" show zero.fis
echo "status $?"
timeout 20 "${program[@]}" eval zero.fis points.csv
echo "status $?"
mkfifo selection
timeout 20 "${program[@]}" subsystem missing.fis --select selection
echo "status $?"
