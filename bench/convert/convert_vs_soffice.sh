#!/bin/sh
# Converts generated decks of 50 and 200 slides of text and shapes to tagged
# PDF with `scribex convert` and the same decks with LibreOffice
# (`soffice --headless --convert-to pdf`), best of several runs each. Prints
# the times, our time over LibreOffice's (goal: at most 0.33), the 200-slide
# time over the 50-slide time (goal: at most 4.5) and our peak memory.
# LibreOffice is a reference run by hand, never a dependency of the build.
#
# usage: bench/convert/convert_vs_soffice.sh [BUILD_DIR] [RUNS] [ROUTE]
set -eu
build=${1:-build}
runs=${2:-3}
route=${3:-print}
here=$(cd "$(dirname "$0")" && pwd)
scribex="$build/root/Program Files/Microsoft Office/root/Office16/scribex"
[ -x "$scribex" ] || { echo "no $scribex: build the project first" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export SCRIBEX_REGISTRY="$work/registry.reg" XDG_CONFIG_HOME="$work/config"

best() {  # best wall time of $runs runs of "$@", in seconds
  b=
  i=0
  while [ "$i" -lt "$runs" ]; do
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
    i=$((i + 1))
  done
  echo "$b"
}

for n in 50 200; do
  python3 "$here/../powerpoint/make_deck.py" "$here/../../tests/fixtures/decks/basic" "$n" "$work/deck$n.pptx"
  ours=$(best "$scribex" convert "$work/deck$n.pptx" -o "$work/ours$n.pdf" --silent --route "$route")
  theirs=$(best soffice --headless --convert-to pdf --outdir "$work/lo" "$work/deck$n.pptx")
  peak=$(/usr/bin/time -f %M "$scribex" convert "$work/deck$n.pptx" -o "$work/peak$n.pdf" --silent --route "$route" 2>&1 >/dev/null | tail -n 1)
  echo "slides $n: scribex ${ours}s, soffice ${theirs}s, ratio $(echo "scale=3; $ours / $theirs" | bc), peak ${peak} KB"
  eval "t$n=$ours"
done
echo "200/50: $(echo "scale=2; $t200 / $t50" | bc)"
