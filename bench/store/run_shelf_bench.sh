#!/usr/bin/env bash
# `tudien-tool lookup --shelf` on a big shelf: 200 dictionaries of 20,000 entries each
# under a descriptor limit of 64, against the same shelf of 20 under the same limit, per
# dictionary asked, in the same run: wall-clock and processor time per dictionary, and
# peak memory. Then the same lookup of 200 beside a settings file grown to 28 MB (a
# GroupOrder of a million names) against a plain one. Each figure as a ratio.
#   bench/store/run_shelf_bench.sh [BIN_DIR]   (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
scripts/install-packages.sh time
# shellcheck source=bench/timing.sh
. bench/timing.sh
work=$(mktemp -d "${TUDIEN_BENCH_DIR:-/tmp}/tudien-shelf-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One dictionary, copied: each copy is read as a dictionary of its own.
python3 - "$work/words.tsv" <<'PY'
import random, sys
random.seed(7)
with open(sys.argv[1], "w") as out:
    for i in range(20000):
        out.write("word%05d\tthe text of word %d, %s\n" % (i, i, " ".join(random.choice("abcdefgh") * 5 for _ in range(12))))
PY
"$bin/tudien-tool" create "$work/one" "Bench"
"$bin/tudien-tool" import --quiet "$work/one" "$work/words.tsv"
# Folder names "+Bench aa", "+Bench ab", ...: letters only, as the shelf wants them.
names() { python3 -c "import sys; n=int(sys.argv[1]); print('\n'.join('Bench ' + chr(97 + i // 26) + chr(97 + i % 26) for i in range(n)))" "$1"; }
for n in 20 200; do
  mkdir -p "$work/shelf$n"
  while read -r name; do cp -r "$work/one" "$work/shelf$n/+$name"; done < <(names "$n")
done
printf '[Options]\nDictionary=Bench\n' >"$work/plain.ini"
python3 - "$work/big.ini" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    out.write("[Options]\nGroupOrder=" + "/".join("+Dictionary %07d" % i for i in range(1000000)) + "\n")
PY
words=(word00017 word09999 word19998 wordx word1)
run() {  # run FILE SHELF SETTINGS
  timed "$1" bash -c 'ulimit -n 64 && exec "$@"' _ "$bin/tudien-tool" --settings "$3" lookup --shelf "$2" "${words[@]}" \
    >"$1.out" 2>"$1.err" || true
}
run "$work/t20" "$work/shelf20" "$work/plain.ini"
run "$work/t200" "$work/shelf200" "$work/plain.ini"
run "$work/t200big" "$work/shelf200" "$work/big.ini"
answered() { grep -c '^\[' "$1.out" || true; }
echo "lookup --shelf of ${#words[@]} words at ulimit -n 64: $(answered "$work/t20") answers from 20 dictionaries," \
  "$(answered "$work/t200") from 200 ($(wc -l <"$work/t200.err") lines on stderr), $(answered "$work/t200big") beside the 28 MB settings"
w20=$(wall "$work/t20") w200=$(wall "$work/t200") wbig=$(wall "$work/t200big")
c20=$(cpu "$work/t20") c200=$(cpu "$work/t200") cbig=$(cpu "$work/t200big")
m20=$(rss_kib "$work/t20") m200=$(rss_kib "$work/t200") mbig=$(rss_kib "$work/t200big")
per() { awk -v a="$1" -v n="$2" 'BEGIN{printf "%.4f", a / n}'; }
printf '%-58s %10s %10s %7s\n' "" "200" "20" "ratio"
printf '%-58s %9ss %9ss %6sx\n' "wall-clock per dictionary" "$(per "$w200" 200)" "$(per "$w20" 20)" \
  "$(ratio "$(per "$w200" 200)" "$(per "$w20" 20)")"
printf '%-58s %9ss %9ss %6sx\n' "processor time per dictionary" "$(per "$c200" 200)" "$(per "$c20" 20)" \
  "$(ratio "$(per "$c200" 200)" "$(per "$c20" 20)")"
printf '%-58s %8sMB %8sMB %6sx\n' "peak resident memory" "$((m200 / 1024))" "$((m20 / 1024))" "$(ratio "$m200" "$m20")"
printf '%-58s %9ss %9ss %6sx\n' "200 beside a 28 MB settings file / a plain one, wall-clock" "$wbig" "$w200" "$(ratio "$wbig" "$w200")"
printf '%-58s %8sMB %8sMB %6sx\n' "200 beside a 28 MB settings file / a plain one, memory" "$((mbig / 1024))" "$((m200 / 1024))" \
  "$(ratio "$mbig" "$m200")"
