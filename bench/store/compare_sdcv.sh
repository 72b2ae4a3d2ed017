#!/usr/bin/env bash
# tudien-tool lookup against sdcv (StarDict's console) on the same data: one of Debian's
# dictd databases, WordNet (dict-wn, about 147,000 entries) unless named, imported by
# tudien-tool from its dictd files, and made into StarDict by tabfile for sdcv. Times one
# word per process (each word once, the two programs in turn) and 1,000 words in one
# process, each from one run, and prints tudien-tool's time over sdcv's in wall-clock and
# in processor time (the process's user and system time); lookup_vs_sdcv.py does the
# timing, which bench/formats/run_formats_bench.sh shares. The goals: at most 0.6 for one
# word, at most 0.15 for 1,000.
#   bench/store/compare_sdcv.sh [BIN_DIR [NAME]]   (default build/bin and wn; gcide is
#                                                   dict-gcide's)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-sdcv-bench
single=${SINGLE_WORDS:-200}
batch=${BATCH_WORDS:-1000}
name=${2:-wn}
index=/usr/share/dictd/$name.index
data=/usr/share/dictd/$name.dict.dz

scripts/install-packages.sh sdcv "dict-$name" stardict-tools

rm -rf "$work"
mkdir -p "$work/stardict/dic"
echo "building $name in both formats in $work"
python3 bench/store/dictd_to_tsv.py "$index" "$data" >"$work/dict.tsv"
# tabfile takes UTF-8 alone; lines that are not are Windows-1252, as tudien-tool reads them.
python3 -c '
import sys
for raw in sys.stdin.buffer:
    try:
        line = raw.decode("utf-8")
    except UnicodeDecodeError:
        line = raw.decode("cp1252", errors="replace")
    sys.stdout.write(line)' <"$work/dict.tsv" >"$work/stardict/dic/dict.txt"
(cd "$work/stardict/dic" && /usr/lib/stardict-tools/tabfile dict.txt >/dev/null 2>&1 && rm dict.txt)
"$bin/tudien-tool" create "$work/+dict" "$name"
"$bin/tudien-tool" import --quiet "$work/+dict" "$index"

echo
python3 bench/store/lookup_vs_sdcv.py --single "$single" --batch "$batch" \
  "$work/stardict" "$bin/tudien-tool" "$work/+dict" "$work/dict.tsv" "$name"
rm -rf "$work"
