#!/bin/sh
# Writes the manual page tsk(1) from what TSK prints: the synopsis from the
# usage lines, the description from 'tsk --help' and a subsection per verb from
# 'tsk VERB --help', each kept line for line as the help lays it out.
#
#   man_page.sh TSK DATE
set -eu
tsk=$1 date=$2

# Help text as roff lines of a no-fill block: backslashes, dashes and quotes
# printed as typed, and no line taken for a request.
roff() {
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/'/\\\\(aq/g" -e 's/`/\\(ga/g' -e 's/^\./\\\&./'
}
block() {
  printf '.nf\n'
  roff
  printf '.fi\n'
}
# The usage lines that open a help text (less their "Usage: " or indentation).
usage() {
  sed -n -e '/^Usage: /{s///p;b more' -e '}' -e 'q' -e ':more' -e 'n' -e '/^       /{s///p;b more' -e '}' -e 'q'
}

version=$("$tsk" --version)
overview=$("$tsk" --help)
verbs=$(printf '%s\n' "$overview" | sed -n '/^Verbs:$/,/^$/s/^  \([a-z][a-z]*\).*/\1/p')
summary=$(printf '%s\n' "$overview" | sed -n '3s/\.$//p' | sed 's/^./\L&/')
[ -n "$verbs" ] && [ -n "$summary" ] || { echo "error: '$tsk --help' has no verbs or summary" >&2; exit 1; }

printf '.TH TSK 1 "%s" "%s" "User Commands"\n' "$date" "$version"
printf '.nh\n.ad l\n'
printf '.SH NAME\ntsk \\- %s\n' "$(printf '%s\n' "$summary" | roff)"
printf '.SH SYNOPSIS\n'
for verb in $verbs; do
  "$tsk" "$verb" --help | usage
done | block
printf '.SH DESCRIPTION\n'
printf '%s\n' "$overview" | sed '1,/^$/d' | block
printf '.SH VERBS\n'
for verb in $verbs; do
  printf '.SS %s\n' "$verb"
  "$tsk" "$verb" --help | block
done
printf '.SH FILES\n'
printf '.TP\n/usr/share/tskfuzzy/examples\nexample models (plant.fis, greenhouse.fis and their .txt forms)\n'
printf '.SH SEE ALSO\n'
printf '.I /usr/share/doc/tskfuzzy/README.md\n'
