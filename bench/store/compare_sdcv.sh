#!/usr/bin/env bash
# tudien-tool lookup against sdcv (StarDict's console) on the same data: one of Debian's
# dictd databases, WordNet (dict-wn, about 147,000 entries) unless named, imported by
# tudien-tool from its dictd files, and made into StarDict by tabfile for sdcv. Times one word per process (each word once, the two
# programs in turn) and 1,000 words in one process, each from one run, and prints
# tudien-tool's time over sdcv's in wall-clock and in processor time (the process's user
# and system time). The goals: at most 0.6 for one word, at most 0.15 for 1,000.
#   bench/store/compare_sdcv.sh [BIN_DIR [NAME]]   (default build/bin and wn; gcide is
#                                                   dict-gcide's)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(cd "${1:-build/bin}" && pwd)
work=${TUDIEN_BENCH_DIR:-/tmp}/tudien-sdcv-bench
single=${SINGLE_WORDS:-200}
batch=${BATCH_WORDS:-1000}
name=${2:-wn}
index=/usr/share/dictd/$name.index
data=/usr/share/dictd/$name.dict.dz

scripts/install-packages.sh sdcv "dict-$name" stardict-tools

rm -rf "$work"
mkdir -p "$work/stardict/dic"
echo "building $name in both formats in $work"
python3 bench/store/dictd_to_tsv.py "$index" "$data" >"$work/dict.tsv"
# tabfile takes UTF-8 alone; lines that are not are Windows-1252, as tudien-tool reads them.
python3 -c '
import sys
for raw in sys.stdin.buffer:
    try:
        line = raw.decode("utf-8")
    except UnicodeDecodeError:
        line = raw.decode("cp1252", errors="replace")
    sys.stdout.write(line)' <"$work/dict.tsv" >"$work/stardict/dic/dict.txt"
(cd "$work/stardict/dic" && /usr/lib/stardict-tools/tabfile dict.txt >/dev/null 2>&1 && rm dict.txt)
"$bin/tudien-tool" create "$work/+dict" "$name"
"$bin/tudien-tool" import --quiet "$work/+dict" "$index"

python3 - "$work" "$bin/tudien-tool" "$single" "$batch" "$name" <<'PY'
import os, random, shutil, subprocess, sys, time

work, tool, single, batch, name = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
# The same random headwords for both; plain ASCII ones, which both formats hold alike.
words = [l.split("\t", 1)[0] for l in open(f"{work}/dict.tsv", encoding="utf-8", errors="replace")]
entries = len(words)
words = [w for w in words if w.isascii() and w.replace(" ", "").replace("-", "").isalpha()]
random.Random(1).shuffle(words)
words = words[: max(single, batch)]
sdcv = [shutil.which("sdcv"), "-n", "--data-dir", f"{work}/stardict"]
tudien = [tool, "lookup", f"{work}/+dict"]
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

# sdcv builds its index cache on first use; both must find the word.
for argv in (sdcv, tudien):
    out = subprocess.run(argv + [words[0]], capture_output=True, env=sdcv_env, check=True).stdout
    if words[0].encode() not in out:
        sys.exit(f"{argv[0]} does not find {words[0]!r}")
one = {"sdcv": [0.0, 0.0], "tudien": [0.0, 0.0]}
for w in words[:single]:
    for peer, argv in (("sdcv", sdcv), ("tudien", tudien)):
        wall, cpu = run(argv + [w])
        one[peer][0] += wall
        one[peer][1] += cpu
many = {"sdcv": run(sdcv + words[:batch]), "tudien": run(tudien + words[:batch])}

print(f"\n{name}: {entries} entries; {os.cpu_count()} cores; tudien-tool's time over sdcv's, from one run")
print(f"{'':<34} {'wall sdcv':>10} {'tudien':>9} {'ratio':>6}   {'cpu sdcv':>9} {'tudien':>9} {'ratio':>6}   goal")
def line(what, s, t, goal):
    print(f"{what:<34} {s[0]*1e3:8.1f}ms {t[0]*1e3:7.1f}ms {t[0]/s[0]:6.2f}   "
          f"{s[1]*1e3:7.1f}ms {t[1]*1e3:7.1f}ms {t[1]/s[1]:6.2f}   <= {goal}")
line(f"{single} words, one process each", one["sdcv"], one["tudien"], 0.6)
line(f"{batch} words in one process", many["sdcv"], many["tudien"], 0.15)
PY
rm -rf "$work"
