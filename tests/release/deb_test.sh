#!/usr/bin/env bash
# Checks the Debian package with lintian, installs it into this machine with
# apt-get, uses it (tsk, its manual page, an example, and programs built
# against it with pkg-config and with find_package), removes it again and
# checks that the machine's package list is as it was. Root only; the test
# command runs it under a lock, as one package at a time can be installed.
#
#   deb_test.sh DEB SOURCE_DIR VERSION
set -euo pipefail
deb=$(realpath "$1") source=$2 version=$3
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)

if [ "$(id -u)" != 0 ]; then echo "deb test skipped: not root"; exit 0; fi
if dpkg-query -W -f='${Status}' tskfuzzy 2>/dev/null | grep -q "installed"; then
  echo "FAILED: tskfuzzy is installed already; the test would replace it"; exit 1
fi
for path in /usr/bin/tsk /usr/include/tskfuzzy; do
  if [ -e "$path" ]; then echo "FAILED: $path exists already"; exit 1; fi
done

packages() { dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort; }
work=$(mktemp -d)
packages >"$work/before"
remove() { "${apt[@]}" purge tskfuzzy >"$work/remove.log" 2>&1 || cat "$work/remove.log"; }
trap 'remove; rm -rf "$work"' EXIT

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Debian's own checks first: lintian reports no error and no warning (a tag
# that does not apply to this package is overridden in it, with the reason),
# and none of the notes mended in the package comes back.
mended='binary-has-unneeded-section|static-library-has-unneeded-sections|extra-license-file|hardening-[a-z-]+'
if ! command -v lintian >/dev/null; then
  fail "lintian is not installed (apt-get install lintian)"
elif ! lintian --fail-on none --display-info --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian did not run:"; cat "$work/lintian.log"
elif grep -Eq "^[EW]: |^[IP]: [^ ]+ ($mended) " "$work/lintian.log"; then
  fail "lintian finds what must not be in the package:"; grep -E "^[EW]: |^[IP]: [^ ]+ ($mended) " "$work/lintian.log"
fi

"${apt[@]}" install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

# What Debian's tools find of it once installed: the manual page, the
# copyright file and changelog, and the library in ld.so's cache (the trigger).
[ "$(man -w tsk 2>/dev/null)" = /usr/share/man/man1/tsk.1.gz ] || fail "man -w tsk finds '$(man -w tsk 2>&1)'"
grep -qx 'License: Expat' /usr/share/doc/tskfuzzy/copyright || fail "no licence in /usr/share/doc/tskfuzzy/copyright"
printed=$(zcat /usr/share/doc/tskfuzzy/changelog.gz | head -1) || true
[[ "$printed" == "tskfuzzy ($version) "* ]] || fail "the Debian changelog begins '$printed'"
grep -q '^[[:space:]]*libtskfuzzy\.so\.1 .*=> .*/libtskfuzzy\.so\.1$' <<<"$(ldconfig -p)" || fail "libtskfuzzy.so.1 is not in ld.so's cache"

printed=$(tsk --version) || true
[ "$printed" = "tsk $version" ] || fail "tsk --version printed '$printed'"
printed_model=$(echo "0.2, 0.4" | tsk eval /usr/share/tskfuzzy/examples/plant.fis) || true
[ "$printed_model" = "0.23288714799729399,0.32360443546443063" ] ||
  fail "tsk eval of the installed plant.fis printed '$printed_model'"
if [ -d /usr/lib/python3/dist-packages/tskfuzzy ]; then
  # Imported by root as a user would, writing byte code where it may (the
  # purge below must remove it too).
  printed=$(cd / && env -u PYTHONDONTWRITEBYTECODE /usr/bin/python3 -c "import tskfuzzy
print(repr(tskfuzzy.Model.read('/usr/share/tskfuzzy/examples/plant.fis').evaluate([0.2, 0.4]).tolist()))") || true
  [ "$printed" = "[0.232887147997294, 0.32360443546443063]" ] ||
    fail "the installed Python module evaluated plant.fis as '$printed'"
  [ -n "$(find /usr/lib/python3/dist-packages/tskfuzzy -name '*.pyc')" ] ||
    fail "no byte code of the Python module after the install and an import as root"
fi
printed=$(pkg-config --modversion tskfuzzy) || true
[ "$printed" = "$version" ] || fail "pkg-config --modversion tskfuzzy printed '$printed'"
# shellcheck disable=SC2046
if g++ -std=c++17 /usr/share/tskfuzzy/examples/reduce_plant.cpp -o "$work/reduce_plant" \
     $(pkg-config --cflags --libs tskfuzzy) 2>"$work/build.log"; then
  printed=$(cd /usr/share/tskfuzzy/examples && "$work/reduce_plant") || true
  [ "$printed" = $'full 0.2329 0.3236, reduced 0.1600 0.3000\nlevel [0, 1]\nA = [-1.5646 1.5611; 0.1891 -0.2519]\nrefused: Error in inputs arguments, see the help.\nAt least, 1 rule for each output is needed.\nCheck indices.' ] || fail "reduce_plant printed '$printed'"
else
  fail "a program does not build against the installed package:"; cat "$work/build.log"
fi
# And with find_package(TskFuzzy), found where CMake looks on its own.
if cmake -S "$source/tests/release/consumer" -B "$work/consumer" -DTSK_EXPECTED_VERSION="$version" \
     -DTSK_EXAMPLE=/usr/share/tskfuzzy/examples/reduce_plant.cpp >"$work/consumer.log" 2>&1 &&
   cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1; then
  for kind in shared static; do
    printed=$(cd /usr/share/tskfuzzy/examples && "$work/consumer/reduce_plant_$kind") || true
    [ "$printed" = $'full 0.2329 0.3236, reduced 0.1600 0.3000\nlevel [0, 1]\nA = [-1.5646 1.5611; 0.1891 -0.2519]\nrefused: Error in inputs arguments, see the help.\nAt least, 1 rule for each output is needed.\nCheck indices.' ] ||
      fail "reduce_plant built with find_package, $kind library, printed '$printed'"
  done
else
  fail "a program does not build with find_package(TskFuzzy) against the installed package:"
  tail -20 "$work/consumer.log"
fi

remove
trap 'rm -rf "$work"' EXIT
packages >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/diff"; then
  fail "the package list differs after removal:"; cat "$work/diff"
fi
for path in /usr/bin/tsk /usr/include/tskfuzzy /usr/lib/tskfuzzy /usr/share/tskfuzzy \
  /usr/lib/python3/dist-packages/tskfuzzy /usr/share/man/man1/tsk.1.gz /usr/share/doc/tskfuzzy \
  $(find /usr/lib -maxdepth 3 \( -name 'libtskfuzzy*' -o -name TskFuzzy -o -name tskfuzzy.pc \)); do
  [ ! -e "$path" ] || fail "$path is left after removal"
done
[ $failures = 0 ] && echo "Debian package $(basename "$deb"): installed, used, removed; machine as before"
exit $((failures > 0))
