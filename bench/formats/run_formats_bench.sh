#!/usr/bin/env bash
# Import and export of real dictionaries, Debian's WordNet (dict-wn, about 147,000
# entries), GCIDE (dict-gcide, about 203,000 index lines) and the Littre (StarDict,
# stardict-xmlittre, about 123,000 entries), each figure from one run, in wall-clock time
# and in processor time (user and system):
#   (a) tudien-tool import of the dictd files over the compression limit: the texts that
#       the import stored, each compressed as its own bzip2 stream on every core with the
#       import's own settings and working memory (compression_limit); the goal is at
#       most 1.2. The same import over StarDict's tabfile building the same entries from
#       a tab file of the same source, a figure to report;
#   (b) the import's peak resident memory over the larger of the longest stored text and
#       64 MiB (the goal is at most 1.5, whatever the size of the source), and over the
#       uncompressed size of the texts;
#   (c) for WordNet, tudien-tool export --format stardict over the import;
#   (d) for WordNet, whether the dictionary is the one the import has always made: its
#       export and its StarDict export against those of the reference binary
#       TUDIEN_REFERENCE_BIN (a tudien-tool of an earlier build) when given, else against
#       the checksums of what the import of dict-wn 1:3.0-37 gave before;
#   (e) for WordNet and GCIDE, the search index built cold (`tudien-tool search --data`
#       for SEARCH_WORD, photosynth unless given, with a cache folder of its own) on the
#       dictionary just imported, over that import (the goal is at most 0.5);
#   (f) for WordNet and GCIDE, tudien-tool lookup over sdcv on the StarDict dictionary
#       that tabfile made: SINGLE_WORDS words (200) one process each, and BATCH_WORDS
#       words (1,000) in one process (the goals are at most 0.6 and at most 0.15), timed
#       by bench/store/lookup_vs_sdcv.py as bench/store/compare_sdcv.sh does;
#   (g) reading every stored text on one core, as the store reads it, over libbz2's
#       one-call reading of the same blocks (compression_limit times both).
# A table at the end sums up (a), (b), (e) and (f) for WordNet and GCIDE. With
# TUDIEN_REFERENCE_BIN, each dictionary is also imported by the reference in the same
# run: its time and peak memory are shown beside this build's, and the two data files,
# indexes and word files must be the same bytes.
#   bench/formats/run_formats_bench.sh [BIN_DIR]     (default build/bin, which needs
#                                                     tudien-tool, tudien-tool-full and
#                                                     compression_limit)
# Everything runs under nice -n 10, timed as bench/timing.sh does; the load average at
# the end says how busy the machine was. It takes several minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-formats-bench
tabfile=/usr/lib/stardict-tools/tabfile
reference=${TUDIEN_REFERENCE_BIN:-}
word=${SEARCH_WORD:-photosynth}
single=${SINGLE_WORDS:-200}
batch=${BATCH_WORDS:-1000}
# NAME:FIGURE -> "processor (wall)" ratio, for the table at the end.
declare -A figure

scripts/install-packages.sh dict-wn dict-gcide stardict-xmlittre stardict-tools sdcv time
# shellcheck source=bench/timing.sh
. bench/timing.sh

rm -rf "$work"
mkdir -p "$work"
echo "$(nproc) cores; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

field() { awk -v k="$1" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}' <<<"$2"; }

# imported NAME DISPLAY SOURCE: imports SOURCE into $work/NAME/+NAME and says what it took
# against the compression limit and the memory goal; with a reference binary, imports it
# with that too and compares.
imported() {
  local name=$1 display=$2 source=$3 dir=$work/$1 limit
  mkdir -p "$dir"
  "$bin/tudien-tool" create "$dir/+$name" "$display" >/dev/null
  timed "$work/$name-import.time" "$bin/tudien-tool" import --quiet "$dir/+$name" "$source" >"$dir/import.out" 2>&1 ||
    { cat "$dir/import.out"; exit 1; }
  limit=$(nice -n 10 "$bin/compression_limit" "$dir/+$name") || { echo "compression_limit: $limit"; exit 1; }
  local t="$work/$name-import.time" iw ic lw lc
  iw=$(wall "$t") ic=$(cpu "$t")
  lw=$(field wall "$limit") lc=$(field cpu "$limit")
  echo "  stored texts: $limit"
  echo "  (a) import ${iw} s wall, ${ic} s processor; limit ${lw} s wall, ${lc} s processor;" \
    "import / limit = $(ratio "$iw" "$lw") wall, $(ratio "$ic" "$lc") processor (goal <= 1.2)"
  figure[$name:limit]="$(ratio "$ic" "$lc") ($(ratio "$iw" "$lw"))"
  local stored largest floor rss
  stored=$(field bytes "$limit") largest=$(field largest "$limit")
  floor=$((largest > 67108864 ? largest : 67108864))
  rss=$(($(rss_kib "$t") * 1024))
  echo "  (b) import peak RSS $((rss / 1048576)) MiB; longest text $((largest / 1024)) KiB, stored texts" \
    "$((stored / 1048576)) MiB; RSS / max(longest text, 64 MiB) = $(ratio "$rss" "$floor") (goal <= 1.5)," \
    "RSS / stored texts = $(ratio "$rss" "$stored")"
  figure[$name:peak]=$(ratio "$rss" "$floor")
  echo "  (g) reading every stored text on one core, as the store reads it $(field read "$limit") s, through" \
    "libbz2 $(field libbz2 "$limit") s: $(ratio "$(field read "$limit")" "$(field libbz2 "$limit")")"
  if [ -n "$reference" ]; then
    "$reference" create "$dir/+$name-ref" "$display" >/dev/null
    timed "$work/$name-ref.time" "$reference" import --quiet "$dir/+$name-ref" "$source" >/dev/null 2>&1
    local r="$work/$name-ref.time" same=same
    for f in qddat.dic qdidx.dic qditem.dic; do
      # The data file's header holds the name given at creation, the same for both.
      cmp -s "$dir/+$name/$f" "$dir/+$name-ref/$f" || same=DIFFERENT
    done
    echo "      the reference: $(wall "$r") s wall, $(cpu "$r") s processor, $(($(rss_kib "$r") / 1024)) MiB peak;" \
      "this build / the reference = $(ratio "$iw" "$(wall "$r")") wall, $(ratio "$ic" "$(cpu "$r")") processor," \
      "$(ratio "$(rss_kib "$t")" "$(rss_kib "$r")") peak memory; the files are $same bytes"
  fi
}

# bench NAME DISPLAY: a dictd database of Debian's, tabfile on the same entries, the search
# index on the import, and lookup against sdcv on what tabfile made.
bench() {
  local name=$1 display=$2 dir=$work/$1
  local index=/usr/share/dictd/$name.index data=/usr/share/dictd/$name.dict.dz
  # sdcv reads the dictionaries in the dic folder of its data folder.
  local tab=$dir/stardict/dic
  mkdir -p "$tab"
  # tabfile takes UTF-8 only; a line that is not is read as Windows-1252, as the import
  # reads it.
  python3 bench/store/dictd_to_tsv.py "$index" "$data" | python3 -c '
import sys
for line in sys.stdin.buffer:
    try:
        line.decode("utf-8")
    except UnicodeDecodeError:
        line = line.decode("cp1252", errors="replace").encode("utf-8")
    sys.stdout.buffer.write(line)' >"$tab/$name.txt"
  local texts
  texts=$(zcat "$data" | wc -c)
  echo
  echo "$display: $(wc -l <"$index") index lines, $((texts / 1048576)) MiB of data," \
    "$(($(stat -c %s "$tab/$name.txt") / 1048576)) MiB of text with each line's own copy"
  imported "$name" "$display" "$index"
  (cd "$tab" && timed "$work/$name-tab.time" "$tabfile" "$name.txt" >/dev/null 2>&1)
  ls "$tab/$name.ifo" "$tab/$name.idx" >/dev/null
  local iw ic tw tc
  iw=$(wall "$work/$name-import.time") ic=$(cpu "$work/$name-import.time")
  tw=$(wall "$work/$name-tab.time") tc=$(cpu "$work/$name-tab.time")
  echo "      tabfile ${tw} s wall, ${tc} s processor, $(($(rss_kib "$work/$name-tab.time") / 1024)) MiB peak;" \
    "import / tabfile = $(ratio "$iw" "$tw") wall, $(ratio "$ic" "$tc") processor"
  figure[$name:tabfile]="$(ratio "$ic" "$tc") ($(ratio "$iw" "$tw"))"

  # (e) The first search with --data builds the index; its own cache folder makes it cold.
  local t=$work/$name-build.time bw bc
  timed "$t" env XDG_CACHE_HOME="$dir/cache" "$bin/tudien-tool" search --data "$dir/+$name" "$word" \
    >"$dir/search.out" 2>"$dir/search.err" || { cat "$dir/search.err"; exit 1; }
  # Without an index the search scans the texts and says why on stderr.
  if [ -s "$dir/search.err" ] || [ -z "$(ls -A "$dir/cache/tudien" 2>/dev/null)" ]; then
    echo "  (e) no search index was built:"
    cat "$dir/search.err"
    exit 1
  fi
  bw=$(wall "$t") bc=$(cpu "$t")
  echo "  (e) search index build ${bw} s wall, ${bc} s processor, $(($(rss_kib "$t") / 1024)) MiB peak," \
    "$(du -m "$dir/cache/tudien" | cut -f1) MB (\"$word\": $(wc -l <"$dir/search.out") entries);" \
    "build / import = $(ratio "$bw" "$iw") wall, $(ratio "$bc" "$ic") processor (goal <= 0.5)"
  figure[$name:build]="$(ratio "$bc" "$ic") ($(ratio "$bw" "$iw"))"

  # (f) lookup against sdcv on the StarDict dictionary that tabfile made.
  echo "  (f) tudien-tool lookup against sdcv:"
  nice -n 10 python3 bench/store/lookup_vs_sdcv.py --single "$single" --batch "$batch" \
    --ratios "$dir/lookup.ratios" "$dir/stardict" "$bin/tudien-tool" "$dir/+$name" "$tab/$name.txt" \
    "$display" | sed 's/^/      /'
  local r=$dir/lookup.ratios
  figure[$name:one]="$(field one_cpu "$(cat "$r")") ($(field one_wall "$(cat "$r")"))"
  figure[$name:many]="$(field many_cpu "$(cat "$r")") ($(field many_wall "$(cat "$r")"))"
}

bench wn WordNet
bench gcide GCIDE
littre=/usr/share/stardict/dic/XMLittre.ifo
echo
echo "Littre (StarDict): $(grep '^wordcount=' "$littre" | cut -d= -f2) entries," \
  "$(($(zcat "${littre%.ifo}.dict.dz" | wc -c) / 1048576)) MiB of data"
imported littre "Littre" "$littre"

# (c) the export of WordNet just made.
mkdir -p "$work/wn/out"
timed "$work/wn-export.time" "$bin/tudien-tool" export --format stardict "$work/wn/+wn" "$work/wn/out" >/dev/null
echo
echo "(c) WordNet export --format stardict: $(wall "$work/wn-export.time") s wall, $(cpu "$work/wn-export.time") s" \
  "processor; export / import = $(ratio "$(wall "$work/wn-export.time")" "$(wall "$work/wn-import.time")") wall," \
  "$(ratio "$(cpu "$work/wn-export.time")" "$(cpu "$work/wn-import.time")") processor"

# (d) the same dictionary as before: its texts as export shows them, and its rich texts
# through the StarDict export's HTML, which shows every format they hold.
# Both dictionaries are exported by this build, so that only the dictionaries differ.
sums() {  # sums FOLDER: the checksums of its export and of its StarDict export
  local folder=$1 out
  out=$(mktemp -d "$work/sd.XXXXXX")
  "$bin/tudien-tool" export "$folder" | sha256sum | cut -d' ' -f1
  "$bin/tudien-tool" export --format stardict "$folder" "$out" >/dev/null
  zcat "$out"/*.dict.dz | sha256sum | cut -d' ' -f1
  cat "$out"/*.idx | sha256sum | cut -d' ' -f1
}
now=$(sums "$work/wn/+wn")
if [ -n "$reference" ]; then
  "$reference" create "$work/wn/+ref" WordNet >/dev/null
  nice -n 10 "$reference" import --quiet "$work/wn/+ref" /usr/share/dictd/wn.index >/dev/null 2>&1
  before=$(sums "$work/wn/+ref")
  against="the import of $reference"
else
  before="6477f7959c82459f93551725d15c3e34bc7cf223ec094297481e9f384bdf449e
b5e2a664a5eaab722d5dbdec77fcb7f97843e60460f0a91190dbfe30a52d602f
e2b19ae0966b10cc72da1b2ba4c29876fa74adfaa32c95e5142c4163326bf045"
  against="the recorded checksums of the earlier import"
fi
if [ "$now" = "$before" ]; then
  echo "(d) WordNet's export and StarDict export are those of $against"
else
  echo "(d) WordNet's export or StarDict export DIFFERS from $against"
fi
echo "data file: $(stat -c %s "$work/wn/+wn/qddat.dic") bytes for WordNet, $(stat -c %s "$work/gcide/+gcide/qddat.dic") for GCIDE," \
  "$(stat -c %s "$work/littre/+littre/qddat.dic") for the Littre"

echo
echo "Summary: this build over its baseline, each from this run, in processor time (wall-clock)"
printf '%-44s %-14s %-14s %s\n' "" WordNet GCIDE goal
row() {  # row KEY WHAT GOAL
  printf '%-44s %-14s %-14s %s\n' "$2" "${figure[wn:$1]}" "${figure[gcide:$1]}" "$3"
}
row limit "import / compression limit" "<= 1.2"
row tabfile "import / tabfile" "a figure to report"
row peak "peak memory / max(longest text, 64 MiB)" "<= 1.5"
row build "search index build / import" "<= 0.5"
row one "lookup, one word per process / sdcv" "<= 0.6 on WordNet"
row many "lookup, $batch words in one process / sdcv" "<= 0.15 on WordNet"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
