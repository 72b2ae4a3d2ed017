#!/usr/bin/env bash
# Import and export of a real dictionary, Debian's WordNet (dict-wn, about 147,000
# entries), each figure from one run:
#   (a) tudien-tool import of the dictd files (of their TSV when import has no --format)
#       over StarDict's tabfile building the same entries; the goal is at most 1;
#   (b) the import's peak resident memory over the uncompressed size of the texts; the
#       goal is below 2;
#   (c) tudien-tool export --format stardict over the import.
#   bench/formats/run_formats_bench.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-formats-bench
index=/usr/share/dictd/wn.index
data=/usr/share/dictd/wn.dict.dz
tabfile=/usr/lib/stardict-tools/tabfile

scripts/install-packages.sh dict-wn stardict-tools time

rm -rf "$work"
mkdir -p "$work/tab" "$work/out"
python3 bench/store/dictd_to_tsv.py "$index" "$data" >"$work/wn.tsv"
cp "$work/wn.tsv" "$work/tab/wn.txt"
entries=$(wc -l <"$work/wn.tsv")
texts=$(zcat "$data" | wc -c)
echo "WordNet: $entries entries, $texts bytes of uncompressed text; $(nproc) cores"

now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }

# (a) and (b): the import, timed and measured by /usr/bin/time.
"$bin/tudien-tool" create "$work/+wn" WordNet
if "$bin/tudien-tool" import --help 2>&1 | grep -q -- '--format'; then
  source=("$index")
  from="the dictd files"
else
  source=("$work/wn.tsv")
  from="their TSV"
fi
start=$(now)
/usr/bin/time -v -o "$work/import.time" "$bin/tudien-tool" import --quiet "$work/+wn" "${source[@]}" \
  >"$work/import.out" 2>&1 || { cat "$work/import.out"; exit 1; }
end=$(now)
import_ms=$(ms "$start" "$end")
rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/import.time")

# The same entries from the TSV, for comparison: the store's part without the format's.
"$bin/tudien-tool" create "$work/+tsv" WordNet
/usr/bin/time -v -o "$work/tsv.time" "$bin/tudien-tool" import --quiet "$work/+tsv" "$work/wn.tsv" >/dev/null 2>&1

start=$(now)
(cd "$work/tab" && /usr/bin/time -v -o "$work/tab.time" "$tabfile" wn.txt >/dev/null 2>&1)
end=$(now)
tab_ms=$(ms "$start" "$end")
ls "$work/tab"/wn.ifo "$work/tab"/wn.idx >/dev/null

# (c): the export of the dictionary just made.
start=$(now)
/usr/bin/time -v -o "$work/export.time" "$bin/tudien-tool" export --format stardict "$work/+wn" "$work/out" >/dev/null
end=$(now)
export_ms=$(ms "$start" "$end")

# Processor seconds (user and system, children included) tell the work apart from the
# machine's load, which the wall-clock times also hold.
cpu() { awk -F': ' '/User time|System time/ {t += $2} END {printf "%.2f", t}' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "(a) import from $from: ${import_ms} ms; tabfile: ${tab_ms} ms; import / tabfile = $(ratio "$import_ms" "$tab_ms") (goal <= 1)"
echo "(b) import peak RSS: $((rss_kb / 1024)) MiB; texts: $((texts / 1048576)) MiB; RSS / texts = $(ratio $((rss_kb * 1024)) "$texts") (goal < 2)"
echo "(c) export --format stardict: ${export_ms} ms; export / import = $(ratio "$export_ms" "$import_ms")"
ci=$(cpu "$work/import.time") ct=$(cpu "$work/tab.time") ce=$(cpu "$work/export.time")
echo "processor seconds: import $ci, tabfile $ct, export $ce; import / tabfile = $(ratio "$ci" "$ct"), export / import = $(ratio "$ce" "$ci")"
cs=$(cpu "$work/tsv.time")
echo "import of the TSV: $cs processor seconds, $(($(awk -F': ' '/Maximum resident/ {print $2}' "$work/tsv.time") / 1024)) MiB peak; over tabfile $(ratio "$cs" "$ct")"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
