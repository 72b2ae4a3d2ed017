#!/usr/bin/env bash
# What a pattern costs Search in Data through the index against the scan, on WordNet
# (Debian's dict-wn) imported into a fresh dictionary: "the" repeated 25 and 63 times and
# a 128 KB pattern, each once through the index and once by the scan (a cache folder that
# cannot be made), with its wall time, CPU time and peak memory from /usr/bin/time. Each
# run is capped at 4 GB of address space and 300 s.
#   bench/search/run_pattern_cost.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
index=${WN_INDEX:-/usr/share/dictd/wn.index}
[ -r "$index" ] || { echo "WordNet for dictd is not installed (apt-get install dict-wn)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d "${TUDIEN_BENCH_DIR:-/tmp}/tudien-pattern-cost-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/tudien-tool" create "$work/+wn" WordNet
"$bin/tudien-tool" import --quiet "$work/+wn" "$index" 2>/dev/null
touch "$work/not-a-folder"
XDG_CACHE_HOME=$work/cache "$bin/tudien-tool" search --data "$work/+wn" zebra >/dev/null

repeat() { python3 -c 'import sys; n = int(sys.argv[2]); print(" ".join([sys.argv[1]] * n)[: int(sys.argv[3])])' "$@"; }
declare -A patterns=(
  ["the x25"]=$(repeat the 25 1000000)
  ["the x63"]=$(repeat the 63 1000000)
  ["128 KB"]=$(repeat the 40000 131071)
)
printf '%-8s %-6s %9s %9s %10s %6s %6s\n' pattern way wall cpu "peak KB" exit found
for name in "the x25" "the x63" "128 KB"; do
  for way in index scan; do
    cache=$work/cache
    [ "$way" = scan ] && cache=$work/not-a-folder
    out=$( (ulimit -v 4000000; XDG_CACHE_HOME=$cache timeout 300 /usr/bin/time -f "%e %U %S %M %x" \
      "$bin/tudien-tool" search --data "$work/+wn" "${patterns[$name]}" 2>"$work/err" | wc -l) || true)
    wall=- user=0 sys=0 peak=- status=-
    read -r wall user sys peak status < <(tail -1 "$work/err" | grep -E '^[0-9.]+ [0-9.]+ [0-9.]+ [0-9]+ [0-9]+$') || true
    printf '%-8s %-6s %8ss %8ss %10s %6s %6s\n' "$name" "$way" "$wall" \
      "$(awk -v u="$user" -v s="$sys" 'BEGIN{printf "%.2f", u+s}')" "$peak" "$status" "$out"
  done
done
