#!/usr/bin/env bash
# One keystroke in the all-dictionaries mode on a shelf of 20 dictionaries: WordNet,
# GCIDE, the Jargon File and FOLDOC (Debian's dictd packages) and 16 generated
# dictionaries of 100,000 words. Time from the key to the answers on screen against the
# sum of the 20 FindWord calls and the rendering of the entries shown, measured in the
# same run; resident memory with the 20 in the mode against the normal view of one.
#   bench/gui/run_everywhere_bench.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-everywhere-bench
scripts/install-packages.sh dict-wn dict-gcide dict-jargon dict-foldoc

if [ ! -f "$work/done" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  for name in wn gcide jargon foldoc; do
    "$bin/tudien-tool" create "$work/+$name" "$name" >/dev/null
    nice -n 10 "$bin/tudien-tool" import --quiet "$work/+$name" "/usr/share/dictd/$name.index"
  done
  i=0
  for letter in a b c d e f g h i j k l m n o p; do
    i=$((i + 1))
    "$bin/tudien-tool" create "$work/+Gen $letter" "Gen $letter" >/dev/null
    "$bin/make_bench_tsv" 100000 "$i" >"$work/gen.tsv"
    nice -n 10 "$bin/tudien-tool" import --quiet "$work/+Gen $letter" "$work/gen.tsv"
  done
  rm -f "$work/gen.tsv"
  touch "$work/done"
fi
ln -sfn "$bin/qdc" "$work/qdc"

# English words most of the four have, and words typed without marks, which only the
# generated dictionaries' loose matches answer.
words=(house computer hacker dog language nguoi tieng thanh)
echo "all:"; "$bin/everywhere_bench" "$work" wn all "${words[@]}" | tee "$work/all.out"
echo "one:"; "$bin/everywhere_bench" "$work" wn one "${words[@]}" | tee "$work/one.out"
python3 - "$work/all.out" "$work/one.out" <<'PY'
import sys
def read(p):
    return dict(l.strip().split('=', 1) for l in open(p) if '=' in l)
a, o = read(sys.argv[1]), read(sys.argv[2])
key, find, render = float(a['key_median_ms']), float(a['find_median_ms']), float(a['render_median_ms'])
print(f"keystroke to answers on screen, {a['dictionaries']} dictionaries: median {key:.2f} ms, "
      f"worst {float(a['key_max_ms']):.2f} ms (goal < 20 ms)")
print(f"  the 20 FindWord calls {find:.3f} ms + rendering the shown entries {render:.2f} ms = {find+render:.2f} ms; "
      f"ratio {key/(find+render):.2f} (goal <= 2)")
print(f"  the normal view of one dictionary: {float(o['key_median_ms']):.2f} ms")
print(f"resident memory: the mode on 20 {int(a['rss_kb'])/1024:.1f} MB, one dictionary {int(o['rss_kb'])/1024:.1f} MB, "
      f"difference {(int(a['rss_kb'])-int(o['rss_kb']))/1024:.1f} MB (goal < +30 MB)")
print(f"  of which private {(int(a['rss_anon_kb'])-int(o['rss_anon_kb']))/1024:.1f} MB (the loose indexes "
      f"{int(a['loose_kb'])/1024:.1f} MB) and the dictionaries' mapped files {(int(a['rss_file_kb'])-int(o['rss_file_kb']))/1024:.1f} MB")
PY
