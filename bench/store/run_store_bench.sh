#!/usr/bin/env bash
# Runs the store benchmarks, the import scaling and the lookup against sdcv, and prints
# each figure as a ratio to its baseline measured in the same run.
#   bench/store/run_store_bench.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-import-bench
sizes=${IMPORT_SIZES:-"125000 250000 500000 1000000"}

json=$(mktemp)
"$bin/store_bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def t(name, key="real_time"):
    b = next(v for k, v in runs.items() if k.startswith(name))
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[b["time_unit"]]
    return b[key] * scale
def line(what, a, b, goal):
    print(f"{what:<58} {a * 1e6:12.2f} us {b * 1e6:12.2f} us {a / b:7.2f}x  ({goal})")
print(f"{'':<58} {'store':>15} {'baseline':>15} {'ratio':>8}")
line("FindWord, 1M words / std::lower_bound in memory", t("BM_FindWord"), t("BM_LowerBoundInMemory"), "goal <= 3x")
line("  (CPU time)", t("BM_FindWord", "cpu_time"), t("BM_LowerBoundInMemory", "cpu_time"), "goal <= 3x")
line("AddEntry at 100k / copy and fsync the index once", t("BM_AddEntry100k"), t("BM_CopyAndSyncIndex100k"), "goal <= 3x")
line("OpenDictionary, 1M entries / 1k entries", t("BM_OpenDictionary/1000000"), t("BM_OpenDictionary/1000"), "goal ~1x")
line("OpenDictionary, 100k entries / 1k entries", t("BM_OpenDictionary/100000"), t("BM_OpenDictionary/1000"), "goal ~1x")
PY
rm -f "$json"

echo
echo "tudien-tool import (Vietnamese-looking words, 5 to 35 syllable definitions)"
printf '%10s %10s %14s\n' "entries" "seconds" "time/NlogN"
first=""
rm -rf "$work"
mkdir -p "$work"
for n in $sizes; do
  "$bin/make_bench_tsv" "$n" >"$work/in.tsv"
  rm -rf "$work/+d"
  "$bin/tudien-tool" create "$work/+d" bench
  start=$(date +%s%N)
  "$bin/tudien-tool" import --quiet "$work/+d" "$work/in.tsv" 2>/dev/null
  end=$(date +%s%N)
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.2f", (b-a)/1e9}')
  per=$(awk -v s="$secs" -v n="$n" 'BEGIN{printf "%.6g", s/(n*log(n)/log(2))}')
  [ -n "$first" ] || first=$per
  printf '%10d %10s %14s\n' "$n" "$secs" "$(awk -v p="$per" -v f="$first" 'BEGIN{printf "%.2f", p/f}')"
done
echo "time/NlogN is relative to the first size: near 1 means the import grows as N log N"
rm -rf "$work"

echo
echo "tudien-tool lookup against sdcv"
bench/store/compare_sdcv.sh "$bin"
