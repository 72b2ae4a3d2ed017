#!/usr/bin/env bash
# Start-up time to the first entry on screen and resident memory, with a 1,000,000-word
# dictionary against an empty one, and scrolling the list through 10,000 rows.
#   bench/gui/run_gui_bench.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-gui-bench
runs=${RUNS:-7}

if [ ! -f "$work/+Big/qdidx.dic" ] || [ ! -f "$work/+Small/qdidx.dic" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  "$bin/tudien-tool" create "$work/+Empty" Empty >/dev/null
  "$bin/tudien-tool" create "$work/+Small" Small >/dev/null
  "$bin/tudien-tool" create "$work/+Big" Big >/dev/null
  "$bin/make_bench_tsv" 100 >"$work/small.tsv"
  "$bin/tudien-tool" import "$work/+Small" "$work/small.tsv" 2>/dev/null
  "$bin/make_bench_tsv" 1000000 >"$work/big.tsv"
  "$bin/tudien-tool" import "$work/+Big" "$work/big.tsv" 2>/dev/null
  rm "$work/big.tsv" "$work/small.tsv"
fi
# The program reads its code tables beside itself.
ln -sfn "$bin/qdc" "$work/qdc"

measure() {  # prints: median start-up ms, median rss kB, last scroll ms, scroll rows
  local name=$1 starts=() rss=() out scroll rows
  for _ in $(seq "$runs"); do
    sync
    local t0; t0=$(date +%s%N)
    out=$("$bin/gui_bench" "$work" "$name" 2>/dev/null)
    local shown; shown=$(sed -n 's/^first_entry_shown_ns=//p' <<<"$out")
    starts+=($(( (shown - t0) / 1000 )))
    rss+=("$(sed -n 's/^rss_kb=//p' <<<"$out")")
    scroll=$(sed -n 's/^scroll_ms=//p' <<<"$out")
    rows=$(sed -n 's/^scroll_rows=//p' <<<"$out")
  done
  local ms; ms=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  local kb; kb=$(printf '%s\n' "${rss[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  echo "$ms $kb $scroll $rows"
}

read -r big_us big_kb big_scroll big_rows < <(measure Big)
read -r empty_us empty_kb _ _ < <(measure Empty)
read -r small_us _ _ _ < <(measure Small)
python3 - "$big_us" "$empty_us" "$big_kb" "$empty_kb" "$big_scroll" "$big_rows" "$small_us" <<'PY'
import sys
big_us, empty_us, big_kb, empty_kb = map(float, sys.argv[1:5])
scroll_ms, rows = float(sys.argv[5]), int(sys.argv[6])
small_us = float(sys.argv[7])
print(f"start-up to first entry: 1M words {big_us/1000:.1f} ms, empty {empty_us/1000:.1f} ms, "
      f"ratio {big_us/empty_us:.3f} (goal: within 10%)")
print(f"  the same against 100 words (text drawn in both): {small_us/1000:.1f} ms, ratio {big_us/small_us:.3f}")
print(f"resident memory: 1M words {big_kb/1024:.1f} MB, empty {empty_kb/1024:.1f} MB, "
      f"difference {(big_kb-empty_kb)/1024:.2f} MB (goal: within 5 MB)")
print(f"scrolling {rows} rows of the 1M list: {scroll_ms:.0f} ms, {scroll_ms*1000/rows:.1f} us per row step")
PY
