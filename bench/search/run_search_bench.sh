#!/usr/bin/env bash
# The search index on one of Debian's dictd databases, WordNet (dict-wn) unless named
# (gcide is dict-gcide's): building it against importing the dictionary, in wall-clock
# and in processor time (user and system, of the process and its threads), both from
# the same run; and a warm `tudien-tool search --data` with a selective pattern against
# `grep -c -i` of the same word over the same texts as one plain file. Prints each
# figure as a ratio to its baseline measured in the same run.
#   bench/search/run_search_bench.sh [BIN_DIR [NAME]]   (default build/bin and wn)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
name=${2:-wn}
index=${WN_INDEX:-/usr/share/dictd/$name.index}
dict=${WN_DICT:-/usr/share/dictd/$name.dict.dz}
word=${SEARCH_WORD:-photosynth}
runs=${SEARCH_RUNS:-15}
[ -r "$index" ] && [ -r "$dict" ] || { echo "$name for dictd is not installed (scripts/install-packages.sh dict-$name)" >&2; exit 1; }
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
# One run of a command: "wall cpu" in seconds.
timed() {
  local TIMEFORMAT='%R %U %S' t
  t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{printf "%.3f %.3f\n", $1, $2 + $3}' <<<"$t"
}

python3 bench/store/dictd_to_tsv.py "$index" "$dict" >"$work/wn.tsv"
cut -f2 "$work/wn.tsv" >"$work/texts.txt"
"$bin/tudien-tool" create "$work/+wn" "$name"
read -r import importCpu < <(timed "$bin/tudien-tool" import --quiet "$work/+wn" "$work/wn.tsv")
read -r build buildCpu < <(timed "$bin/tudien-tool" search --data "$work/+wn" "$word")
found=$("$bin/tudien-tool" search --data "$work/+wn" "$word" | wc -l)
grepped=$(grep -c -i -- "$word" "$work/texts.txt" || true)
search=$(median "$bin/tudien-tool" search --data "$work/+wn" "$word")
grep=$(median grep -c -i -- "$word" "$work/texts.txt")

echo "$name: $(wc -l <"$work/wn.tsv") entries, $(du -m "$work/texts.txt" | cut -f1) MB of text," \
  "index $(du -m "$XDG_CACHE_HOME/tudien" | cut -f1) MB; \"$word\": $found entries, grep $grepped lines"
printf '%-52s %10s %10s %8s\n' "" "tudien" "baseline" "ratio"
ratio() { awk -v a="$2" -v b="$3" -v w="$1" -v g="$4" 'BEGIN{printf "%-52s %9.3fs %9.3fs %7.2fx  (%s)\n", w, a, b, a/b, g}'; }
ratio "index build / tudien-tool import, wall-clock" "$build" "$import" "goal <= 0.5x"
ratio "index build / tudien-tool import, processor time" "$buildCpu" "$importCpu" "goal <= 0.5x"
ratio "search --data, warm (median of $runs) / grep -c -i" "$search" "$grep" "goal <= 1x"
