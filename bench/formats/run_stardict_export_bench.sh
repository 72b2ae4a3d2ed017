#!/usr/bin/env bash
# The StarDict export of real dictionaries from Debian, each figure from one run:
#   (a) for WordNet (dict-wn), the Jargon File (dict-jargon) and the Devil's Dictionary
#       (dict-devil): the share of entries that sdcv shows exactly as tudien-tool lookup
#       does, whitespace included, and the same with the braces of references aside;
#       the goal is at least 99%;
#   (b) the export's peak resident memory for WordNet, GCIDE (dict-gcide) and the
#       Littré (stardict-xmlittre); the goal is a peak that does not grow with the
#       dictionary.
#   bench/formats/run_stardict_export_bench.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-stardict-bench

scripts/install-packages.sh dict-wn dict-jargon dict-devil dict-gcide stardict-xmlittre sdcv time

rm -rf "$work"
mkdir -p "$work"
declare -A source=(
  [wn]=/usr/share/dictd/wn.index [jargon]=/usr/share/dictd/jargon.index [devil]=/usr/share/dictd/devil.index
  [gcide]=/usr/share/dictd/gcide.index [littre]=/usr/share/stardict/dic/XMLittre.ifo)
for d in wn jargon devil gcide littre; do
  "$bin/tudien-tool" create "$work/$d" "$d" >/dev/null
  "$bin/tudien-tool" import --quiet "$work/$d" "${source[$d]}"
  mkdir "$work/$d.out"
  /usr/bin/time -f "$d: export in %e s, peak %M KB" "$bin/tudien-tool" export --format stardict "$work/$d" "$work/$d.out" \
    2>&1 >/dev/null | tail -1
done
for d in wn jargon devil; do
  python3 bench/formats/stardict_agreement.py "$bin/tudien-tool" "$work/$d" "$work/$d.out" --show 0
  python3 bench/formats/stardict_agreement.py "$bin/tudien-tool" "$work/$d" "$work/$d.out" --show 0 --references |
    sed 's/$/ (braces aside)/'
done
