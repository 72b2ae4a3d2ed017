#!/usr/bin/env bash
# tudien-tool lookup against sdcv (StarDict's console) on the same data: Debian's WordNet
# (dict-wn, about 147,000 entries), imported by tudien-tool from its dictd files, and made
# into StarDict by tabfile for sdcv. Times one word per process (each word once, the two
# programs in turn) and 1,000 words in one process, each from one run, and prints
# tudien-tool's time over sdcv's in wall-clock and in processor time (the process's user
# and system time). The goals: at most 0.6 for one word, at most 0.15 for 1,000.
#   bench/store/compare_sdcv.sh [BIN_DIR]     (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-sdcv-bench
single=${SINGLE_WORDS:-200}
batch=${BATCH_WORDS:-1000}
index=/usr/share/dictd/wn.index
data=/usr/share/dictd/wn.dict.dz

scripts/install-packages.sh sdcv dict-wn stardict-tools

rm -rf "$work"
mkdir -p "$work/stardict/dic"
echo "building WordNet in both formats in $work"
python3 bench/store/dictd_to_tsv.py "$index" "$data" >"$work/wn.tsv"
cp "$work/wn.tsv" "$work/stardict/dic/wn.txt"
(cd "$work/stardict/dic" && /usr/lib/stardict-tools/tabfile wn.txt >/dev/null 2>&1 && rm wn.txt)
"$bin/tudien-tool" create "$work/+wn" WordNet
"$bin/tudien-tool" import --quiet "$work/+wn" "$index"

python3 - "$work" "$bin/tudien-tool" "$single" "$batch" <<'PY'
import os, random, shutil, sys, time

work, tool, single, batch = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
# The same random headwords for both; plain ASCII ones, which both formats hold alike.
words = [l.split("\t", 1)[0] for l in open(f"{work}/wn.tsv", encoding="utf-8")]
entries = len(words)
words = [w for w in words if w.isascii() and w.replace(" ", "").replace("-", "").isalpha()]
random.Random(1).shuffle(words)
words = words[: max(single, batch)]
sdcv = [shutil.which("sdcv"), "-n", "--data-dir", f"{work}/stardict"]
tudien = [tool, "lookup", f"{work}/+wn"]
quiet = [(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0), (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]

# sdcv keeps a history of the words it was asked in the home folder: this one's, not the user's.
os.makedirs(f"{work}/home", exist_ok=True)
sdcv_env = dict(os.environ, HOME=f"{work}/home")

def run(argv):
    """Wall-clock and processor seconds of one process."""
    env = sdcv_env if argv[0] == sdcv[0] else os.environ
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=quiet)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed: {' '.join(argv[1:])[:200]}")
    return wall, usage.ru_utime + usage.ru_stime

run(sdcv + [words[0]])  # sdcv builds its index cache on first use
run(tudien + [words[0]])
one = {"sdcv": [0.0, 0.0], "tudien": [0.0, 0.0]}
for w in words[:single]:
    for name, argv in (("sdcv", sdcv), ("tudien", tudien)):
        wall, cpu = run(argv + [w])
        one[name][0] += wall
        one[name][1] += cpu
many = {"sdcv": run(sdcv + words[:batch]), "tudien": run(tudien + words[:batch])}

print(f"\nWordNet: {entries} entries; {os.cpu_count()} cores; tudien-tool's time over sdcv's, from one run")
print(f"{'':<34} {'wall sdcv':>10} {'tudien':>9} {'ratio':>6}   {'cpu sdcv':>9} {'tudien':>9} {'ratio':>6}   goal")
def line(what, s, t, goal):
    print(f"{what:<34} {s[0]*1e3:8.1f}ms {t[0]*1e3:7.1f}ms {t[0]/s[0]:6.2f}   "
          f"{s[1]*1e3:7.1f}ms {t[1]*1e3:7.1f}ms {t[1]/s[1]:6.2f}   <= {goal}")
line(f"{single} words, one process each", one["sdcv"], one["tudien"], 0.6)
line(f"{batch} words in one process", many["sdcv"], many["tudien"], 0.15)
PY
rm -rf "$work"
