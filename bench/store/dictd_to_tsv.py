#!/usr/bin/env python3
"""Turns a dictd dictionary (.index + .dict.dz) into import's TSV on stdout:
word TAB definition, with \\n for a line break and \\\\ for a backslash."""
import gzip
import sys

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def decode(s):
    n = 0
    for c in s:
        n = n * 64 + B64.index(c)
    return n


def main(index_path, dict_path):
    data = gzip.open(dict_path, "rb").read()
    out = sys.stdout.buffer
    with open(index_path, "rb") as index:
        for raw in index:
            parts = raw.rstrip(b"\n").split(b"\t")
            if len(parts) < 3 or parts[0].startswith(b"00-database") or parts[0].startswith(b"00database"):
                continue
            word = parts[0]
            start, length = decode(parts[1].decode()), decode(parts[2].decode())
            text = data[start:start + length].rstrip(b"\n")
            text = text.replace(b"\\", b"\\\\").replace(b"\n", b"\\n").replace(b"\t", b" ")
            out.write(word + b"\t" + text + b"\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
