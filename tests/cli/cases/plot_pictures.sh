# Pictures as PNG and SVG files. The surface's colours follow the output:
# the brighter of two places is the one where tsk eval gives the larger value
# (level across 0 to 10, flow up -1 to 1, on an 800x520 picture whose plotting
# area spans x 80 to 600 and y 450 up to 50).
luminance=$(dirname "$case_file")/../png_luminance.py
tsk plot plant.fis --surface valve --x level --y flow -o valve.png
echo "status $?"
points="0.1,0.9 9.9,0.9 9.9,-0.9 5,0"
pixels="85,70 595,70 595,430 340,250"
python3 "$luminance" valve.png $pixels >lum.txt
head -n 1 lum.txt
tr ' ' '\n' <<<"$points" | tsk eval plant.fis >values.txt
by_value=$(paste -d' ' values.txt <(tr ' ' '\n' <<<"$points") | sort -g | cut -d' ' -f2 | tr '\n' ' ')
by_light=$(paste -d' ' <(tail -n +2 lum.txt) <(tr ' ' '\n' <<<"$points") | sort -g | cut -d' ' -f2 | tr '\n' ' ')
echo "darkest to brightest: $by_light"
[ "$by_value" = "$by_light" ] && echo "in the order of the values"
# Membership functions, as SVG and PNG, by name and by number.
tsk plot plant.fis --input flow -o flow.svg && head -c 38 flow.svg && echo
tsk plot two_outputs.txt --input 2 -o input2.png && python3 "$luminance" input2.png | head -n 1
tsk plot plant.fis --surface 1 --x 2 --y 1 --at 0,0 -o other.svg && echo "svg written"
