#!/usr/bin/env bash
# The search index on one of Debian's dictd databases, WordNet (dict-wn) unless named
# (gcide is dict-gcide's): building it against importing the dictionary, in wall-clock
# and in processor time (user and system, of the process and its threads), both from
# the same run; and a warm `tudien-tool search --data` with a selective pattern against
# `grep -c -i` of the same word over the same texts as one plain file. Prints each
# figure as a ratio to its baseline measured in the same run. The import and the build
# are timed as bench/timing.sh does, under nice -n 10, as bench/formats/run_formats_bench.sh
# times them.
#   bench/search/run_search_bench.sh [BIN_DIR [NAME]]   (default build/bin and wn)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
name=${2:-wn}
index=${WN_INDEX:-/usr/share/dictd/$name.index}
dict=${WN_DICT:-/usr/share/dictd/$name.dict.dz}
word=${SEARCH_WORD:-photosynth}
runs=${SEARCH_RUNS:-15}
if [ ! -r "$index" ] || [ ! -r "$dict" ]; then
  echo "$name for dictd is not installed (scripts/install-packages.sh dict-$name)" >&2
  exit 1
fi
scripts/install-packages.sh time
# shellcheck source=bench/timing.sh
. bench/timing.sh
work=$(mktemp -d "${TUDIEN_BENCH_DIR:-/tmp}/tudien-search-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache

now() { date +%s%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.3f", (b-a)/1e9}'; }
# The median of a command's wall time over $runs runs, in seconds.
median() {
  local times=() s e
  for ((i = 0; i < runs; i++)); do
    s=$(now); "$@" >/dev/null; e=$(now)
    times+=("$(secs "$s" "$e")")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'
}

python3 bench/store/dictd_to_tsv.py "$index" "$dict" >"$work/wn.tsv"
cut -f2 "$work/wn.tsv" >"$work/texts.txt"
"$bin/tudien-tool" create "$work/+wn" "$name"
timed "$work/import.time" "$bin/tudien-tool" import --quiet "$work/+wn" "$work/wn.tsv" >/dev/null
timed "$work/build.time" "$bin/tudien-tool" search --data "$work/+wn" "$word" >/dev/null
import=$(wall "$work/import.time") importCpu=$(cpu "$work/import.time")
build=$(wall "$work/build.time") buildCpu=$(cpu "$work/build.time")
found=$("$bin/tudien-tool" search --data "$work/+wn" "$word" | wc -l)
grepped=$(grep -c -i -- "$word" "$work/texts.txt" || true)
search=$(median "$bin/tudien-tool" search --data "$work/+wn" "$word")
grep=$(median grep -c -i -- "$word" "$work/texts.txt")

echo "$name: $(wc -l <"$work/wn.tsv") entries, $(du -m "$work/texts.txt" | cut -f1) MB of text," \
  "index $(du -m "$XDG_CACHE_HOME/tudien" | cut -f1) MB; \"$word\": $found entries, grep $grepped lines"
printf '%-52s %10s %10s %8s\n' "" "tudien" "baseline" "ratio"
line() { awk -v a="$2" -v b="$3" -v w="$1" -v g="$4" 'BEGIN{printf "%-52s %9.3fs %9.3fs %7.2fx  (%s)\n", w, a, b, a/b, g}'; }
line "index build / tudien-tool import, wall-clock" "$build" "$import" "goal <= 0.5x"
line "index build / tudien-tool import, processor time" "$buildCpu" "$importCpu" "goal <= 0.5x"
line "search --data, warm (median of $runs) / grep -c -i" "$search" "$grep" "goal <= 1x"
