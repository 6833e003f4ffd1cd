# Pictures of models whose values or ranges leave no room on an axis, and the
# causes of the files plot cannot write. Each plot is bounded in time: a tick
# loop that stops counting past 2^53 would otherwise run until killed.
plot() { timeout 60 "${program[@]}" plot "$@"; echo "status $?"; }
# An output whose consequents are all one constant: its values differ by a few
# ulps where the rules' weights meet.
sed -e 's/\[5\]$/[0.3]/' -e 's/\[2 -3 10\]/[0 0 0.3]/' -e 's/\[0.5 1 50\]/[0 0 0.3]/' plant.fis >flat.fis
plot flat.fis --surface valve --x level --y flow -o flat.png
# ... of one colour: the corners and the middle alike.
python3 "$(dirname "$case_file")/../png_luminance.py" flat.png 85,70 595,70 595,430 340,250 | tail -n +2 | sort -u | wc -l
# Ranges of a few ulps and of a single value: still a picture.
sed 's/Range=\[0 10\]/Range=[1 1.0000000000000002]/' plant.fis >ulps.fis
plot ulps.fis --input level -o ulps.png
plot ulps.fis --surface valve --x level --y flow -o ulps.svg
sed 's/Range=\[0 10\]/Range=[5 5]/' plant.fis >single.fis
plot single.fis --input level -o single.png
plot single.fis --surface valve --x flow --y level -o single.svg
ls flat.png ulps.png ulps.svg single.png single.svg
# Ranges no axis can span: refused, with the range.
for range in "NaN NaN" "-Inf Inf" "0 Inf" "3 1"; do
  sed "s/Range=\[0 10\]/Range=[$range]/" plant.fis >range.fis
  plot range.fis --input level -o range.png
  plot range.fis --surface valve --x flow --y level -o range.png
done
# Names that are not UTF-8, in the model's file name (in the title) and in
# the picture's.
cp plant.fis "$(printf 'caf\351.fis')"
plot "$(printf 'caf\351.fis')" --input level -o "$(printf 'caf\351.png')"
ls | LC_ALL=C grep -c "$(printf '^caf\351.png$')"
# The cause of a file that cannot be written.
plot plant.fis --input level -o missing/level.png
ln -s /dev/full full.png
plot plant.fis --input level -o full.png
ls range.png missing 2>&1
