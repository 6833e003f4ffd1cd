#!/usr/bin/env bash
# Installs the build into a throwaway prefix and uses it as another project
# would: the installed tsk, every installed header on its own, a program built
# with find_package (shared and static library) and one built with pkg-config.
#
#   install_test.sh BUILD_DIR SOURCE_DIR CXX LIBDIR VERSION
set -euo pipefail
build=$1 source=$2 cxx=$3 libdir=$4 version=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

for file in bin/tsk "$libdir/libtskfuzzy.a" "$libdir/libtskfuzzy.so" \
    "$libdir/cmake/TskFuzzy/TskFuzzyConfig.cmake" "$libdir/pkgconfig/tskfuzzy.pc" \
    include/tskfuzzy/algorithms/utilities.h include/tskfuzzy/matlab/aux_matlab.h \
    include/tskfuzzy/tsk_version.h lib/tskfuzzy/matlab/subsystem.m \
    share/tskfuzzy/examples/plant.txt; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
ls "$prefix/lib/tskfuzzy/matlab/"subsystem.mex* >/dev/null 2>&1 || fail "no subsystem MEX file installed"
if find "$prefix" -name 'libtsk.*' | grep -q .; then fail "a libtsk file is installed"; fi
# A help file without code (the help of a MEX function) needs its MEX file beside it.
for help in "$prefix/lib/tskfuzzy/matlab/"*.m; do
  grep -q '^ *function' "$help" && continue
  name=$(basename "$help" .m)
  ls "$prefix/lib/tskfuzzy/matlab/$name".mex* >/dev/null 2>&1 || fail "no MEX file for the help $name.m"
done

printed=$("$prefix/bin/tsk" --version)
[ "$printed" = "tsk $version" ] || fail "installed tsk --version printed '$printed'"

# Each public header compiles alone, with only the installed include folder.
while IFS= read -r header; do
  relative=${header#"$prefix/include/tskfuzzy/"}
  echo "#include \"$relative\"" >"$work/header.cpp"
  "$cxx" -std=c++17 -fsyntax-only -I"$prefix/include/tskfuzzy" "$work/header.cpp" 2>"$work/header.log" ||
    fail "installed header $relative does not compile alone: $(head -3 "$work/header.log")"
done < <(find "$prefix/include/tskfuzzy" -name '*.h' | sort)

examples=$work/examples
cp -R "$prefix/share/tskfuzzy/examples" "$examples"
expected=$'full 0.2329 0.3236, reduced 0.1600 0.3000\nlevel [0, 1]\nA = [-1.5646 1.5611; 0.1891 -0.2519]\nrefused: Error in inputs arguments, see the help.\nAt least, 1 rule for each output is needed.\nCheck indices.'
check_program() {
  local printed
  printed=$(cd "$examples" && "$1") || { fail "$2 failed"; return; }
  [ "$printed" = "$expected" ] || fail "$2 printed '$printed'"
}

if cmake -S "$source/tests/release/consumer" -B "$work/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
     -DCMAKE_PREFIX_PATH="$prefix" -DTSK_EXPECTED_VERSION="$version" \
     -DTSK_EXAMPLE="$examples/reduce_plant.cpp" >"$work/consumer.log" 2>&1 &&
   cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1; then
  check_program "$work/consumer/reduce_plant_shared" "find_package, shared library"
  check_program "$work/consumer/reduce_plant_static" "find_package, static library"
else
  fail "the find_package consumer does not build:"; tail -20 "$work/consumer.log"
fi

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
printed=$(pkg-config --modversion tskfuzzy) || true
[ "$printed" = "$version" ] || fail "pkg-config --modversion tskfuzzy printed '$printed'"
# shellcheck disable=SC2046
if "$cxx" -std=c++17 "$examples/reduce_plant.cpp" -o "$work/reduce_plant_pc" \
     $(pkg-config --cflags --libs tskfuzzy) -Wl,-rpath,"$prefix/$libdir" 2>"$work/pc.log"; then
  check_program "$work/reduce_plant_pc" "pkg-config consumer"
else
  fail "the pkg-config consumer does not build:"; cat "$work/pc.log"
fi

[ $failures = 0 ] && echo "installed tree usable: tsk, headers, find_package, pkg-config"
exit $((failures > 0))
