#!/usr/bin/env bash
# tudien-tool lookup against sdcv (StarDict's console) on the same data: Debian's WordNet
# (dict-wn, about 147,000 entries) built into both formats. Times one word per process and
# 1,000 words in one process, and prints sdcv's time over tudien-tool's (above 1: faster).
#   bench/store/compare_sdcv.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-sdcv-bench
single=${SINGLE_WORDS:-200}
batch=${BATCH_WORDS:-1000}

scripts/install-packages.sh sdcv dict-wn stardict-tools

rm -rf "$work"
mkdir -p "$work/stardict/dic"
echo "building WordNet in both formats in $work"
python3 bench/store/dictd_to_tsv.py /usr/share/dictd/wn.index /usr/share/dictd/wn.dict.dz >"$work/wn.tsv"
cp "$work/wn.tsv" "$work/stardict/dic/wn.txt"
(cd "$work/stardict/dic" && /usr/lib/stardict-tools/tabfile wn.txt >/dev/null 2>&1 && rm wn.txt)
"$bin/tudien-tool" create "$work/+wn" WordNet
"$bin/tudien-tool" import --quiet "$work/+wn" "$work/wn.tsv"

# The same random headwords for both; plain ASCII ones, which both formats hold alike.
python3 - "$work/wn.tsv" "$batch" >"$work/words.txt" <<'PY'
import random, sys
words = [l.split("\t", 1)[0] for l in open(sys.argv[1], encoding="utf-8")]
words = [w for w in words if w.isascii() and w.replace(" ", "").replace("-", "").isalpha()]
random.Random(1).shuffle(words)
print("\n".join(words[: int(sys.argv[2])]))
PY
mapfile -t words <"$work/words.txt"
sd=(sdcv -n --data-dir "$work/stardict")
td=("$bin/tudien-tool" lookup "$work/+wn")
"${sd[@]}" "${words[0]}" >/dev/null  # sdcv builds its index cache on first use
"${td[@]}" "${words[0]}" >/dev/null

now() { date +%s%N; }
time_single() {
  local start end
  start=$(now)
  for w in "${words[@]:0:$single}"; do "$@" "$w" >/dev/null; done
  end=$(now)
  echo $(((end - start) / 1000))
}
time_batch() {
  local start end
  start=$(now)
  "$@" "${words[@]}" >/dev/null
  end=$(now)
  echo $(((end - start) / 1000))
}

# Each measured three times, alternating; the best of each counts.
best() { sort -n | head -1; }
s_sd=(); s_td=(); b_sd=(); b_td=()
for _ in 1 2 3; do
  s_sd+=("$(time_single "${sd[@]}")"); s_td+=("$(time_single "${td[@]}")")
  b_sd+=("$(time_batch "${sd[@]}")"); b_td+=("$(time_batch "${td[@]}")")
done
ssd=$(printf '%s\n' "${s_sd[@]}" | best); std=$(printf '%s\n' "${s_td[@]}" | best)
bsd=$(printf '%s\n' "${b_sd[@]}" | best); btd=$(printf '%s\n' "${b_td[@]}" | best)
entries=$(wc -l <"$work/wn.tsv")
echo
echo "WordNet: $entries entries"
printf '%-34s %12s %12s %8s\n' "" "sdcv (us)" "tudien (us)" "ratio"
printf '%-34s %12d %12d %8.2f\n' "$single words, one process each" "$ssd" "$std" "$(awk -v a="$ssd" -v b="$std" 'BEGIN{print a/b}')"
printf '%-34s %12d %12d %8.2f\n' "${#words[@]} words in one process" "$bsd" "$btd" "$(awk -v a="$bsd" -v b="$btd" 'BEGIN{print a/b}')"
echo "ratio: sdcv's time over tudien-tool's; above 1 means tudien-tool is faster"
