#!/usr/bin/env bash
# Renders the manual page tsk(1) with groff and checks it against what tsk
# prints: the description is 'tsk --help' after its usage line, and the
# subsection of each verb is 'tsk VERB --help', line for line; the synopsis
# holds each verb's first usage line.
#
#   man_page_test.sh MAN_PAGE TSK
set -euo pipefail
page=$1 tsk=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
rendered=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou -ww "$page" 2>"$warnings")
[ ! -s "$warnings" ] || fail "groff warns: $(cat "$warnings")"

# The text of a section (a heading at column 0) or a subsection (at column 3),
# less the body's indentation of 7 columns and the blank lines at its end.
section() {
  awk -v heading="$1" '
    found && (/^[^ ]/ || /^   [^ ]/) { exit }
    found { sub(/^       /, ""); lines[n++] = $0 }
    $0 == heading { found = 1 }
    END { while (n > 0 && lines[n - 1] == "") n--; for (k = 0; k < n; k++) print lines[k] }
  ' <<<"$rendered"
}

overview=$("$tsk" --help)
verbs=$(sed -n '/^Verbs:$/,/^$/s/^  \([a-z][a-z]*\).*/\1/p' <<<"$overview")
[ -n "$verbs" ] || fail "tsk --help lists no verbs"

name=$(section NAME | tr '\n' ' ' | sed 's/  */ /g; s/ $//')
[ "$name" = "tsk - $(sed -n '3{s/\.$//;s/^./\L&/;p}' <<<"$overview")" ] || fail "NAME reads '$name'"
diff <(sed '1,/^$/d' <<<"$overview") <(section DESCRIPTION) >/dev/null ||
  fail "DESCRIPTION differs from tsk --help:$(diff <(sed '1,/^$/d' <<<"$overview") <(section DESCRIPTION))"
synopsis=$(section SYNOPSIS)
for verb in $verbs; do
  help=$("$tsk" "$verb" --help)
  grep -qxF "$(head -1 <<<"$help" | sed 's/^Usage: //')" <<<"$synopsis" || fail "SYNOPSIS lacks tsk $verb"
  diff <(printf '%s\n' "$help") <(section "   $verb") >/dev/null ||
    fail "the section $verb differs from tsk $verb --help:$(diff <(printf '%s\n' "$help") <(section "   $verb"))"
done

[ $failures = 0 ] && echo "tsk(1) says what tsk --help and the help of each verb say: $(wc -w <<<"$verbs") verbs"
exit $((failures > 0))
