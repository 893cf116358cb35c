#!/bin/sh
# A header edited while the compiler reads it (a merge or checkout beside a
# running build) is compiled again by the next build. A scratch project set
# up with the project's compile launcher builds through a compiler that, on
# its first compile, edits the header after reading it and before writing the
# object; the next build must give the program of the edited header.
# Usage: edited-during-compile.sh CMAKE GENERATOR C_COMPILER PROJECT_ROOT
set -eu
cmake=$1 generator=$2 cc=$3 root=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/edited-during-compile-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
export CCACHE_DIR="$work/ccache"

cat >"$work/src/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
include($root/cmake/BirdCompileLauncher.cmake)
project(EditedDuringCompile C)
add_executable(value main.c)
EOF
printf '#include <stdio.h>\n#include "value.h"\nint main(void) { printf("%%d\\n", VALUE); return 0; }\n' >"$work/src/main.c"
echo '#define VALUE 1' >"$work/src/value.h"

# The compiler: the object of main.c is written only after the edit, as when
# the edit lands while the compiler works. The pauses keep the file times of
# the start, the edit and the object apart.
cat >"$work/cc" <<EOF
#!/bin/sh
# Only the first compile of main.c edits; preprocessing alone does not.
case " \$* " in
  *" -E "*) exec "$cc" "\$@" ;;
  *" -c "*main.c*) [ -e "$work/edited" ] && exec "$cc" "\$@" ;;
  *) exec "$cc" "\$@" ;;
esac
out=
previous=
for arg in "\$@"; do
  [ "\$previous" = -o ] && out=\$arg
  previous=\$arg
done
"$cc" "\$@" || exit
cp "\$out" "$work/object"
sleep 0.1
echo '#define VALUE 2' >"$work/src/value.h"
: >"$work/edited"
sleep 0.1
cat "$work/object" >"\$out"
EOF
chmod +x "$work/cc"

"$cmake" -S "$work/src" -B "$work/build" -G "$generator" -DCMAKE_C_COMPILER="$work/cc" >/dev/null
"$cmake" --build "$work/build" >/dev/null
first=$("$work/build/value")
if [ "$first" != 1 ] || [ ! -e "$work/edited" ]; then
  echo "the first build should give the header as the compiler read it (1), not $first"
  exit 1
fi
"$cmake" --build "$work/build" >/dev/null
second=$("$work/build/value")
if [ "$second" != 2 ]; then
  echo "the build after the edit kept the object of the old header: the program says $second, not 2"
  exit 1
fi
