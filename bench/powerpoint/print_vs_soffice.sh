#!/bin/sh
# Prints a generated deck of text and shapes (200 slides by default) with the
# converter's painter and converts the same deck with LibreOffice
# (`soffice --headless --convert-to pdf`), best of several runs each, and
# prints the ratio (ours/LibreOffice; the goal is at most 0.2). LibreOffice is
# a reference run by hand, never a dependency of the build.
#
# usage: bench/powerpoint/print_vs_soffice.sh [BUILD_DIR] [SLIDES] [RUNS]
set -eu
build=${1:-build}
slides=${2:-200}
runs=${3:-3}
printer="$build/bin/print_deck"
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$printer" ] || { echo "no $printer: build the target print_deck first" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

python3 "$here/make_deck.py" "$here/../../tests/fixtures/decks/basic" "$slides" "$work/deck.pptx"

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

ours=$(best "$printer" "$work/deck.pptx" "$work/ours.pdf")
theirs=$(best soffice --headless --convert-to pdf --outdir "$work/lo" "$work/deck.pptx")
echo "slides: $slides"
echo "print_deck: ${ours}s"
echo "soffice:    ${theirs}s"
echo "ratio: $(echo "scale=3; $ours / $theirs" | bc)"
