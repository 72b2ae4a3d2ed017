#!/usr/bin/env bash
# The search index on WordNet (Debian's dict-wn): building it against importing the
# dictionary, and a warm `tudien-tool search --data` with a selective pattern against
# `grep -c -i` of the same word over the same texts as one plain file. Prints each
# figure as a ratio to its baseline measured in the same run.
#   bench/search/run_search_bench.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
index=${WN_INDEX:-/usr/share/dictd/wn.index}
dict=${WN_DICT:-/usr/share/dictd/wn.dict.dz}
word=${SEARCH_WORD:-photosynth}
runs=${SEARCH_RUNS:-15}
[ -r "$index" ] && [ -r "$dict" ] || { echo "WordNet for dictd is not installed (apt-get install dict-wn)" >&2; exit 1; }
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
"$bin/tudien-tool" create "$work/+wn" WordNet
s=$(now); "$bin/tudien-tool" import --quiet "$work/+wn" "$work/wn.tsv" 2>/dev/null; e=$(now)
import=$(secs "$s" "$e")
s=$(now); "$bin/tudien-tool" search --data "$work/+wn" "$word" >/dev/null 2>&1; e=$(now)
build=$(secs "$s" "$e")
found=$("$bin/tudien-tool" search --data "$work/+wn" "$word" | wc -l)
grepped=$(grep -c -i -- "$word" "$work/texts.txt" || true)
search=$(median "$bin/tudien-tool" search --data "$work/+wn" "$word")
grep=$(median grep -c -i -- "$word" "$work/texts.txt")

echo "WordNet: $(wc -l <"$work/wn.tsv") entries, $(du -m "$work/texts.txt" | cut -f1) MB of text," \
  "index $(du -m "$XDG_CACHE_HOME/tudien" | cut -f1) MB; \"$word\": $found entries, grep $grepped lines"
printf '%-52s %10s %10s %8s\n' "" "tudien" "baseline" "ratio"
ratio() { awk -v a="$2" -v b="$3" -v w="$1" -v g="$4" 'BEGIN{printf "%-52s %9.3fs %9.3fs %7.2fx  (%s)\n", w, a, b, a/b, g}'; }
ratio "index build / tudien-tool import" "$build" "$import" "goal <= 0.5x"
ratio "search --data, warm (median of $runs) / grep -c -i" "$search" "$grep" "goal <= 1x"
