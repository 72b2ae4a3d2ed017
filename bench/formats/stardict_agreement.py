#!/usr/bin/env python3
"""How many entries sdcv shows exactly as tudien-tool lookup does.

Usage: bench/formats/stardict_agreement.py TOOL FOLDER STARDICT_DIR [--show N] [--references]

TOOL is the built tudien-tool, FOLDER a dictionary and STARDICT_DIR the folder that
`TOOL export --format stardict FOLDER STARDICT_DIR` wrote. Every word of the dictionary
is looked up with `lookup` and with `sdcv -n -j -e --data-dir STARDICT_DIR`; an entry
agrees when sdcv's text is lookup's text, whitespace included. sdcv puts a newline
before each field it prints; that one newline is its layout, not the text's.
With --references, braces are left out on both sides before comparing: the export
writes a link to a word in a plain text as {word}, which lookup shows as the word.
Prints the count, the percentage, and the first N entries that differ.
"""
import json
import os
import subprocess
import sys
import tempfile


def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s) and s[i + 1] in "nt\\":
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[s[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def main():
    args = sys.argv[1:]
    show = 5
    if "--show" in args:
        at = args.index("--show")
        show = int(args[at + 1])
        del args[at:at + 2]
    references = "--references" in args
    if references:
        args.remove("--references")
    if len(args) != 3:
        sys.exit(__doc__)
    tool, folder, stardict = args
    # Every word, in the dictionary's order, from its own export.
    export = subprocess.run([tool, "export", folder], capture_output=True, check=True).stdout.decode("utf-8")
    words = [unescape(line.split("\t", 1)[0]) for line in export.split("\n") if line]
    looked = subprocess.run([tool, "lookup", folder, "-"], input="\n".join(words).encode("utf-8") + b"\n",
                            capture_output=True, check=True).stdout.decode("utf-8")
    lookup = {}
    for line in looked.split("\n"):
        if line:
            word, _, text = line.partition("\t")
            lookup.setdefault(unescape(word), unescape(text))
    home = tempfile.mkdtemp(prefix="sdcv-home.")
    env = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"))
    agree, differ = 0, []
    batch = 500
    for start in range(0, len(words), batch):
        part = words[start:start + batch]
        out = subprocess.run(["sdcv", "-n", "-j", "-e", "--utf8-output", "--data-dir", stardict, "--"] + part,
                             capture_output=True, env=env).stdout.decode("utf-8", "replace")
        # sdcv sometimes takes "--" for a word as well: its answer comes first then.
        lines = [l for l in out.split("\n") if l.startswith("[")]
        if len(lines) == len(part) + 1:
            lines = lines[1:]
        for word, line in zip(part, lines):
            found = [r["definition"] for r in json.loads(line) if r["word"] == word]
            shown = found[0][1:] if found and found[0].startswith("\n") else (found[0] if found else None)
            mine = lookup.get(word)
            if references and shown is not None and mine is not None:
                shown, mine = shown.replace("{", "").replace("}", ""), mine.replace("{", "").replace("}", "")
            if shown == mine:
                agree += 1
            else:
                differ.append((word, lookup.get(word), shown))
        if len(lines) != len(part):
            for word in part[len(lines):]:
                differ.append((word, lookup.get(word), "(sdcv gave no answer)"))
    total = len(words)
    print(f"{folder}: {agree} of {total} entries agree ({100.0 * agree / max(total, 1):.2f}%)")
    for word, mine, theirs in differ[:show]:
        print(f"--- {word!r}\n  lookup: {mine!r}\n  sdcv:   {theirs!r}")


if __name__ == "__main__":
    main()
