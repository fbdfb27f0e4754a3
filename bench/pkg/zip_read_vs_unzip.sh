#!/bin/sh
# Times reading every entry of a ~200 MB archive of 2,000 entries (half
# stored, half deflated) with the package library against `unzip -p` of the
# same archive, best of several runs each, and prints the ratio (ours/unzip;
# the goal is at most 1.3).
#
# usage: bench/pkg/zip_read_vs_unzip.sh [BUILD_DIR] [RUNS]
set -eu
build=${1:-build}
runs=${2:-5}
reader="$build/bin/pkg_read_all"
[ -x "$reader" ] || { echo "no $reader: build the target pkg_read_all first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

python3 - "$work/bench.zip" <<'PY'
import os, random, sys, zipfile
random.seed(7)
words = [("w%d" % i).encode() for i in range(3000)]
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(2000):
        if i % 2:
            data = os.urandom(100 * 1024)
            z.writestr(zipfile.ZipInfo("media/%04d.bin" % i), data, compress_type=zipfile.ZIP_STORED)
        else:
            data = b" ".join(random.choice(words) for _ in range(30000))[:100 * 1024]
            z.writestr("ppt/slides/%04d.xml" % i, data, compress_type=zipfile.ZIP_DEFLATED)
PY
ls -l "$work/bench.zip" | awk '{printf "archive: %.1f MB\n", $5 / 1e6}'

best() {  # best wall time in seconds of running "$@" $runs times
    b=""
    i=0
    while [ $i -lt "$runs" ]; do
        s=$(date +%s.%N)
        "$@" > /dev/null
        e=$(date +%s.%N)
        t=$(awk "BEGIN { print $e - $s }")
        if [ -z "$b" ] || awk "BEGIN { exit !($t < $b) }"; then b=$t; fi
        i=$((i + 1))
    done
    echo "$b"
}

cat "$work/bench.zip" > /dev/null  # both start from a warm page cache
ours=$(best "$reader" "$work/bench.zip")
theirs=$(best unzip -p "$work/bench.zip")
echo "pkg_read_all: ${ours}s  unzip -p: ${theirs}s"
awk "BEGIN { printf \"ratio: %.3f\\n\", $ours / $theirs }"
