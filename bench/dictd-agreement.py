#!/usr/bin/env python3
"""How often the dictd server shows what tudien-tool lookup shows, on a database exported.

    bench/dictd-agreement.py TUDIEN_TOOL INDEX [INDEX...]

Each INDEX (e.g. /usr/share/dictd/wn.index) is imported into a new dictionary, exported
with --format dictd, and served by a dictd started on a free loopback port. Every word
of the dictionary is then looked up by both: tudien-tool lookup, and the server through
the DICT protocol (RFC 2229), which is what the dict client prints, indented. An entry
agrees when the server's text, without the headword line that dictd texts begin with,
is the lookup's text byte for byte, {word} references included; a synonym's
entry ("→ see X") agrees when the server shows X's text for it. A sample of words is
also asked of the dict client itself, to show that it prints the same.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SEE = "\u2192 see "  # then {X}, the link to X as plain text writes it


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw)


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            i += 1
            out.append("\n" if text[i] == "n" else text[i])
        else:
            out.append(c)
        i += 1
    return "".join(out)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Dict:
    """One connection to dictd: DEFINE for each word."""

    def __init__(self, port):
        self.port = port
        self.connect()

    def connect(self):
        port = self.port
        for _ in range(100):
            try:
                self.sock = socket.create_connection(("127.0.0.1", port))
                break
            except OSError:
                time.sleep(0.1)
        # Each question is one small write: without this, every answer waits for the
        # delayed acknowledgement.
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.file = self.sock.makefile("rb")
        self.line()  # 220 banner

    def line(self):
        try:
            return self.file.readline().decode("utf-8", "replace").rstrip("\r\n")
        except OSError:
            return ""

    def answer(self):
        """The definitions of one DEFINE, in order; None when the connection closed."""
        texts = []
        while True:
            status = self.line()
            if not status:
                return None
            if status.startswith("151"):
                lines = []
                while True:
                    l = self.line()
                    if l == ".":
                        break
                    lines.append(l[1:] if l.startswith("..") else l)
                texts.append("\n".join(lines))
            elif status[:3] in ("250", "552", "550", "501", "500", "420", "421"):
                return texts

    def define_many(self, words, batch=100):
        """The definitions of each word. The questions go out a batch at a time, so that
        the server's small writes are not each held for an acknowledgement."""
        answers = []
        for at in range(0, len(words), batch):
            part = words[at:at + batch]
            try:
                self.sock.sendall("".join('DEFINE t "%s"\r\n' % w.replace("\\", "\\\\").replace('"', '\\"')
                                          for w in part).encode("utf-8"))
            except OSError:
                pass
            got = []
            for _ in part:
                texts = self.answer()
                if texts is None:
                    break
                got.append(texts)
            if len(got) < len(part):
                # The server closed the connection: the rest asked on a new one, one
                # by one where a batch was too much for it.
                self.sock.close()
                self.connect()
                got += self.define_many(part[len(got):], max(1, batch // 10)) if batch > 1 or got else [[]]
            answers += got
        return answers

    def define(self, word):
        return self.define_many([word])[0]


def normalized(shown, headword):
    if shown == headword:
        shown = ""
    elif shown.startswith(headword + "\n"):
        shown = shown[len(headword) + 1:]
    return shown.rstrip("\n ")


def measure(tool, index, work):
    name = os.path.basename(index)[: -len(".index")]
    folder = os.path.join(work, "+" + name.capitalize())
    run([tool, "create", folder, name.capitalize()])
    started = time.time()
    imported = run([tool, "import", "--quiet", folder, index]).stderr.decode().strip().splitlines()[-1]
    out = os.path.join(work, name + "-dictd")
    os.mkdir(out)
    run([tool, "export", "--format", "dictd", folder, out])
    base = [f for f in os.listdir(out) if f.endswith(".index")][0][: -len(".index")]
    entries = {}
    for line in run([tool, "export", folder]).stdout.decode("utf-8").split("\n"):
        if line:
            word, _, text = line.partition("\t")
            entries[word] = unescape(text)
    words = list(entries)
    looked = run([tool, "lookup", folder, "-"], input=("\n".join(words) + "\n").encode("utf-8")).stdout
    lookup = {}
    for word, line in zip(words, looked.decode("utf-8").split("\n")):
        lookup[word] = unescape(line.partition("\t")[2])

    port = free_port()
    conf = os.path.join(work, name + ".conf")
    with open(conf, "w") as f:
        f.write('global { listen_to 127.0.0.1 }\ndatabase t { data "%s/%s.dict.dz" index "%s/%s.index" }\n'
                % (out, base, out, base))
    server = subprocess.Popen(["dictd", "-c", conf, "-p", str(port), "--locale", "C.UTF-8", "-d", "nodetach",
                               "--pid-file", "/dev/null"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        client = Dict(port)
        agree, differ = 0, []
        for word, texts in zip(words, client.define_many(words)):
            text = lookup[word]
            synonym = text.startswith(SEE + "{") and text.endswith("}") and "\n" not in text
            shownword = text[len(SEE) + 1:-1] if synonym else word
            want = lookup.get(shownword, text) if shownword != word else text
            if any(normalized(t, shownword) == want.rstrip("\n ") for t in texts):
                agree += 1
            else:
                differ.append((word, want, texts))
        # The client prints the server's text, each line indented by two spaces.
        sample_ok = 0
        sample = words[:: max(1, len(words) // 50)]
        for word in sample:
            r = subprocess.run(["dict", "-h", "127.0.0.1", "-p", str(port), "-d", "t", "-f", word],
                               capture_output=True)
            lines = r.stdout.decode("utf-8", "replace").split("\n")
            while lines and "\t" not in lines[0]:
                lines.pop(0)
            printed = "\n".join(l[2:] if l.startswith("  ") else l for l in lines[1:]).rstrip("\n ")
            if printed in [t.rstrip("\n ") for t in client.define(word)]:
                sample_ok += 1
    finally:
        server.terminate()
        server.wait()
    total = len(words)
    print("%s: %s; %d of %d entries agree (%.2f%%); dict prints the server's text for %d of %d sampled words; %.0f s"
          % (name, imported, agree, total, 100.0 * agree / max(1, total), sample_ok, len(sample),
             time.time() - started))
    for word, want, texts in differ[:5]:
        print("  differs: %r\n    lookup: %r\n    dictd:  %r" % (word, want[:160], [t[:160] for t in texts]))
    sys.stdout.flush()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    tool = os.path.abspath(sys.argv[1])
    for program in ("dictd", "dict"):
        if not shutil.which(program):
            sys.exit(program + " is not installed (Debian packages dictd and dict)")
    work = tempfile.mkdtemp(prefix="tudien-agreement-")
    os.chmod(work, 0o755)  # the server reads the files as its own user
    try:
        for index in sys.argv[2:]:
            measure(tool, index, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
