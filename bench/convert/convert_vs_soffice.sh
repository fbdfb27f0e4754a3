#!/bin/sh
# Converts generated decks of 50, 200 and 800 slides of text and shapes to
# tagged PDF with `scribex convert` and the same decks with LibreOffice
# (`soffice --headless --convert-to pdf`), in one run, the median of RUNS
# runs each, whole process. Prints per size the wall times and peak memory
# (maximum resident set) of both and the ratios ours / LibreOffice, then our
# 800-slide time over our 200-slide time. Goals: on 200 and 800 slides at
# most 0.20 of LibreOffice's wall time and 0.33 of its peak memory; 800/200
# at most 4.4. LibreOffice is a reference run by hand, never a dependency of
# the build.
#
# usage: bench/convert/convert_vs_soffice.sh [BUILD_DIR] [RUNS] [ROUTE] [SIZES]
#   ROUTE print (default) or emf (the engine); SIZES default "50 200 800"
set -eu
build=${1:-build}
runs=${2:-3}
route=${3:-print}
sizes=${4:-50 200 800}
here=$(cd "$(dirname "$0")" && pwd)
scribex="$build/root/Program Files/Microsoft Office/root/Office16/scribex"
[ -x "$scribex" ] || { echo "no $scribex: build the project first" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# Our runs see their own registry, settings and runtime folders only.
export SCRIBEX_REGISTRY="$work/registry.reg" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" \
  SCRIBEX_RUNTIME_DIR="$work" XDG_STATE_HOME="$work/state"
lo_profile="file://$work/lo-profile"

# measure NAME COMMAND...: runs the command $runs times; sets NAME_wall to
# the median wall time in seconds and NAME_peak to the median peak in MiB.
measure() {
  name=$1
  shift
  : >"$work/times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -f "%e %M" -o "$work/one" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    cat "$work/one" >>"$work/times"
    i=$((i + 1))
  done
  wall=$(cut -d' ' -f1 "$work/times" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  peak=$(cut -d' ' -f2 "$work/times" | sort -n | awk '{a[NR]=$1} END {printf "%.0f", a[int((NR+1)/2)]/1024}')
  eval "${name}_wall=$wall ${name}_peak=$peak"
}

ratio() { echo "scale=3; $1 / $2" | bc | sed 's/^\./0./'; }

# One LibreOffice start first, so its profile is made outside the timed runs.
python3 "$here/../powerpoint/make_deck.py" "$here/../../tests/fixtures/decks/basic" 1 "$work/warm.pptx"
soffice -env:UserInstallation="$lo_profile" --headless --convert-to pdf --outdir "$work/lo" "$work/warm.pptx" >/dev/null 2>&1

echo "route $route, median of $runs runs"
printf '%6s %10s %10s %7s %10s %10s %7s\n' slides ours_s lo_s wall ours_MiB lo_MiB peak
for n in $sizes; do
  python3 "$here/../powerpoint/make_deck.py" "$here/../../tests/fixtures/decks/basic" "$n" "$work/deck$n.pptx"
  measure ours "$scribex" convert "$work/deck$n.pptx" -o "$work/ours$n.pdf" --silent --route "$route"
  measure lo soffice -env:UserInstallation="$lo_profile" --headless --convert-to pdf --outdir "$work/lo" "$work/deck$n.pptx"
  printf '%6s %10s %10s %7s %10s %10s %7s\n' "$n" "$ours_wall" "$lo_wall" "$(ratio "$ours_wall" "$lo_wall")" \
    "$ours_peak" "$lo_peak" "$(ratio "$ours_peak" "$lo_peak")"
  eval "t$n=$ours_wall"
done
if [ -n "${t200:-}" ] && [ -n "${t800:-}" ]; then
  echo "ours 800/200: $(ratio "$t800" "$t200") (goal at most 4.4)"
fi
if [ -n "${t50:-}" ] && [ -n "${t200:-}" ]; then
  echo "ours 200/50: $(ratio "$t200" "$t50")"
fi
echo "goals on 200 and 800 slides: wall at most 0.20, peak at most 0.33"
