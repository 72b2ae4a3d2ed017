#!/usr/bin/env python3
"""tudien-tool lookup against sdcv (StarDict's console) on the same entries, each figure
from one run: SINGLE words, one process each (each word once, the two programs in turn),
and BATCH words in one process. Prints tudien-tool's time over sdcv's in wall-clock and
in processor time (the process's user and system time, with its children's).

  lookup_vs_sdcv.py [--single N] [--batch N] [--ratios FILE] STARDICT TOOL FOLDER TSV NAME

STARDICT is sdcv's data folder, with the .ifo, .idx and .dict of the entries in its dic
subfolder; TOOL is tudien-tool; FOLDER the dictionary it imported; TSV the tab file of
the entries (word TAB text), whose words are asked; NAME names them in the output. With
--ratios, FILE gets the four ratios as one_wall, one_cpu, many_wall and many_cpu lines
(NAME VALUE), for a script that reports them."""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--single", type=int, default=200)
    parser.add_argument("--batch", type=int, default=1000)
    parser.add_argument("--ratios")
    for name in ("stardict", "tool", "folder", "tsv", "name"):
        parser.add_argument(name)
    a = parser.parse_args()

    # The same random headwords for both; plain ASCII ones, which both formats hold alike.
    with open(a.tsv, encoding="utf-8", errors="replace") as tsv:
        words = [line.split("\t", 1)[0] for line in tsv]
    entries = len(words)
    words = [w for w in words if w.isascii() and w.replace(" ", "").replace("-", "").isalpha()]
    random.Random(1).shuffle(words)
    words = words[: max(a.single, a.batch)]
    if not words:
        sys.exit(f"{a.tsv}: no plain word to look up")
    sdcv_path = shutil.which("sdcv")
    if not sdcv_path:
        sys.exit("sdcv is not installed (scripts/install-packages.sh sdcv)")
    sdcv = [sdcv_path, "-n", "--data-dir", a.stardict]
    tudien = [a.tool, "lookup", a.folder]
    quiet = [(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
             (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]

    # sdcv keeps a history of the words it was asked in the home folder, and may keep its
    # index cache there: this run's, not the user's.
    home = tempfile.TemporaryDirectory(prefix="sdcv-home-")
    sdcv_env = dict(os.environ, HOME=home.name)
    sdcv_env.pop("XDG_CACHE_HOME", None)

    def run(argv):
        """Wall-clock and processor seconds of one process."""
        env = sdcv_env if argv[0] == sdcv_path else os.environ
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=quiet)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{argv[0]} failed: {' '.join(argv[1:])[:200]}")
        return wall, usage.ru_utime + usage.ru_stime

    # sdcv builds its index cache on first use; both must find the word before timing.
    for argv in (sdcv, tudien):
        out = subprocess.run(argv + [words[0]], capture_output=True, env=sdcv_env, check=True).stdout
        if words[0].encode() not in out:
            sys.exit(f"{argv[0]} does not find {words[0]!r}")
    one = {"sdcv": [0.0, 0.0], "tudien": [0.0, 0.0]}
    for w in words[: a.single]:
        for peer, argv in (("sdcv", sdcv), ("tudien", tudien)):
            wall, cpu = run(argv + [w])
            one[peer][0] += wall
            one[peer][1] += cpu
    many = {"sdcv": run(sdcv + words[: a.batch]), "tudien": run(tudien + words[: a.batch])}
    home.cleanup()

    single, batch = min(a.single, len(words)), min(a.batch, len(words))
    print(f"{a.name}: {entries} entries; {os.cpu_count()} cores; tudien-tool's time over sdcv's, from one run")
    print(f"{'':<34} {'wall sdcv':>10} {'tudien':>9} {'ratio':>6}   {'cpu sdcv':>9} {'tudien':>9} {'ratio':>6}   goal")

    def line(what, s, t, goal):
        print(f"{what:<34} {s[0]*1e3:8.1f}ms {t[0]*1e3:7.1f}ms {t[0]/s[0]:6.2f}   "
              f"{s[1]*1e3:7.1f}ms {t[1]*1e3:7.1f}ms {t[1]/s[1]:6.2f}   <= {goal}")

    line(f"{single} words, one process each", one["sdcv"], one["tudien"], 0.6)
    line(f"{batch} words in one process", many["sdcv"], many["tudien"], 0.15)
    if a.ratios:
        with open(a.ratios, "w") as out:
            for key, s, t in (("one", one["sdcv"], one["tudien"]), ("many", many["sdcv"], many["tudien"])):
                out.write(f"{key}_wall {t[0]/s[0]:.2f}\n{key}_cpu {t[1]/s[1]:.2f}\n")


if __name__ == "__main__":
    main()
