#!/bin/sh
# Fails when a function or variable is defined in more than one member of the
# given static libraries: the linker takes whichever member it meets first,
# so a stand-in left beside the real definition can silently win.
# Usage: defined-once.sh NM LIBRARY...
set -eu
nm=$1
shift
strong() { "$nm" --defined-only -A "$@" | awk 'NF >= 3 && $(NF-1) ~ /^[TDBR]$/'; }
twice=$(strong "$@" | awk '{ print $NF }' | sort | uniq -d)
[ -z "$twice" ] && exit 0
echo "defined more than once:"
for symbol in $twice; do
  echo "$symbol"
  strong "$@" | awk -v s="$symbol" '$NF == s { sub(/:[0-9a-f]+$/, "", $1); print "  in " $1 }'
done
exit 1
