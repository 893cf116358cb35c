#!/bin/sh
# Fails unless the program defines code of each named class: classes made by
# name only are linked in whole or not at all.
# usage: carries-classes.sh NM PROGRAM CLASS...
nm=$1
program=$2
shift 2
symbols=$("$nm" -C --defined-only "$program") || exit 1
status=0
for class in "$@"; do
  if ! printf '%s\n' "$symbols" | grep -q " [TtWw] $class::"; then
    echo "$program holds no code of $class" >&2
    status=1
  fi
done
exit $status
