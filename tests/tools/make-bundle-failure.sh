#!/usr/bin/env bash
# make-bundle on a scratch copy of the project: a missing tool is named, and a tool that
# fails half-way leaves resources/ exactly as it was, with no half-made folder beside it.
#   tests/tools/make-bundle-failure.sh TOOLS-DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
tools=$(cd "${1:?usage: make-bundle-failure.sh TOOLS-DIR}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts" "$scratch/tools" "$scratch/resources"
cp "$src/scripts/make-bundle" "$scratch/scripts/"
cp -r "$src/tools/art" "$src/tools/bundle" "$scratch/tools/"
echo "committed" >"$scratch/resources/marker.txt"

fail() { echo "make-bundle-failure: $*" >&2; exit 1; }

# No tools at all: the first one missing is named, and nothing changes.
mkdir "$scratch/none"
if "$scratch/scripts/make-bundle" --tools "$scratch/none" 2>"$scratch/err"; then fail "ran without tools"; fi
grep -q "the tool $scratch/none/bmfont is missing" "$scratch/err" || fail "unclear message: $(cat "$scratch/err")"

# The packer writes part of its output and fails.
mkdir "$scratch/broken"
for t in bmfont charmap particletex imagetool sfx; do ln -s "$tools/$t" "$scratch/broken/$t"; done
cat >"$scratch/broken/sheetpack" <<'TOOL'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do [ "$1" = --out ] && out=$2; shift; done
echo half >"$out.png"
exit 1
TOOL
chmod +x "$scratch/broken/sheetpack"
if "$scratch/scripts/make-bundle" --tools "$scratch/broken" 2>"$scratch/err"; then fail "a failing tool went unnoticed"; fi
grep -q "failed:.*sheetpack" "$scratch/err" || fail "unclear message: $(cat "$scratch/err")"
[ "$(ls "$scratch/resources")" = marker.txt ] || fail "resources/ changed: $(ls "$scratch/resources")"
[ "$(cat "$scratch/resources/marker.txt")" = committed ] || fail "resources/marker.txt changed"
leftovers=$(find "$scratch" -maxdepth 1 -name '.resources-*')
[ -z "$leftovers" ] || fail "left behind: $leftovers"
echo "make-bundle-failure: ok"
