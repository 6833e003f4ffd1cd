#!/bin/sh
# Writes the Debian changelog of PACKAGE, made from CHANGELOG.md: an entry for
# each released section ("## VERSION — YYYY-MM-DD", newest first as there),
# each list item or paragraph of it an item "  * ..." wrapped at 78 columns,
# signed by MAINTAINER on the section's date. Fails when VERSION has no section.
#
#   changelog.sh CHANGELOG.md PACKAGE VERSION MAINTAINER
set -eu
changelog=$1 package=$2 version=$3 maintainer=$4

if ! grep -q "^## $(printf '%s' "$version" | sed 's/\./\\./g') .*[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]$" \
    "$changelog"; then
  echo "error: $changelog has no section \"## $version — YYYY-MM-DD\" for this version" >&2
  exit 1
fi

LC_ALL=C awk -v package="$package" -v maintainer="$maintainer" '
  function flush_item() {
    if (item != "") { items[n_items++] = item; item = "" }
  }
  function wrap(text,    words, count, k, line, out) {
    gsub(/`/, "", text)
    count = split(text, words, " ")
    line = "  *"
    out = ""
    for (k = 1; k <= count; k++) {
      if (length(line) + 1 + length(words[k]) > 78 && line !~ /^ *\*?$/) {
        out = out line "\n"
        line = "   "
      }
      line = line " " words[k]
    }
    return out line "\n"
  }
  function flush_entry(    k, command, stamp) {
    flush_item()
    if (entry_version == "") return
    if (printed) printf "\n"
    printf "%s (%s) unstable; urgency=medium\n\n", package, entry_version
    for (k = 0; k < n_items; k++) printf "%s", wrap(items[k])
    command = "date -u -R -d " entry_date
    command | getline stamp
    close(command)
    printf "\n -- %s  %s\n", maintainer, stamp
    printed = 1
    entry_version = ""
    n_items = 0
  }
  /^## / {
    flush_entry()
    if (match($0, /[0-9]+-[0-9]+-[0-9]+$/) && $2 ~ /^[0-9][0-9.]*$/) {
      entry_version = $2
      entry_date = substr($0, RSTART)
    }
    next
  }
  entry_version == "" { next }
  /^[-*] / { flush_item(); item = substr($0, 3); next }
  /^[ \t]*$/ { flush_item(); next }
  { sub(/^[ \t]+/, ""); item = (item == "" ? $0 : item " " $0) }
  END { flush_entry() }
' "$changelog"
