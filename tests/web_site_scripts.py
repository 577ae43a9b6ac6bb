#!/usr/bin/env python3
"""The browser build's site scripts on a small made-up site: web_version.py's
pack of the intro's pictures and its page's preloads, and web_serve.py's
choice of encoding, each reply decoding to the file it names.

usage: web_site_scripts.py REPO_ROOT
"""
import gzip
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def read_pack(data):
    """The pack's pictures, by name, as the page reads them (None: not a pack)."""
    head, sep, body = data.partition(b"\n\n")
    lines = head.decode().split("\n")
    if not sep or lines[0] != "TABUH-PICTURES 1":
        return None
    files, at = {}, 0
    for line in lines[1:]:
        name, length = line.split(" ")
        files[name] = body[at : at + int(length)]
        at += int(length)
    return files if at == len(body) else None


def main():
    root = sys.argv[1]
    version_py = os.path.join(root, "scripts/web_version.py")
    serve_py = os.path.join(root, "scripts/web_serve.py")
    template = os.path.join(root, "frontends/web/page/index.html")
    tmp = tempfile.mkdtemp(prefix="tabuh-site-")
    server = None
    try:
        site = os.path.join(tmp, "site")
        pictures = os.path.join(site, "assets/pictures")
        os.makedirs(pictures)
        made = {"bg_shell": b"RIFF ground", "logo": b"RIFF\n\nlogo", "inst_rebana": os.urandom(3000), "icon_home": b"RIFF icon"}
        for name, data in made.items():
            with open(os.path.join(pictures, name + ".webp"), "wb") as f:
                f.write(data)
        with open(os.path.join(site, "tabuh-web.wasm"), "wb") as f:
            f.write(b"\0asm" + bytes(range(256)) * 64)
        with open(os.path.join(site, "main.js"), "w") as f:
            f.write("console.log('tabuh');\n" * 200)

        # The pack: the intro's pictures, whole, and only those; in the version and preloaded.
        r = subprocess.run([sys.executable, version_py, site, template, "1.0"], capture_output=True, text=True)
        check(r.returncode == 0, "web_version.py names a version (%s)" % r.stderr.strip())
        with open(os.path.join(pictures, "intro.pack"), "rb") as f:
            pack = read_pack(f.read())
        intro = {n: d for n, d in made.items() if n != "icon_home"}
        check(pack == intro, "the pack holds the intro's pictures, byte for byte, and nothing else")
        with open(os.path.join(site, "version.json")) as f:
            version = f.read()
        check('"assets/pictures/intro.pack"' in version, "the pack is a file of the version")
        with open(os.path.join(site, "index.html")) as f:
            page = f.read()
        check("assets/pictures/intro.pack?v=" in page and "inst_rebana.webp" not in page,
              "the page preloads the pack, not its pictures one by one")
        check(page.find('href="main.js"') < page.find("tabuh-web.wasm?v=") < page.find("intro.pack?v="),
              "the page's script is preloaded first, the wasm before the pack")
        before = os.stat(os.path.join(pictures, "intro.pack")).st_mtime_ns
        time.sleep(0.01)
        subprocess.run([sys.executable, version_py, site, template, "1.0"], check=True)
        check(os.stat(os.path.join(pictures, "intro.pack")).st_mtime_ns == before, "an unchanged pack is not rewritten")
        bare = os.path.join(tmp, "bare")
        os.makedirs(os.path.join(bare, "assets/pictures"))
        r = subprocess.run([sys.executable, version_py, bare, template, "1.0"], capture_output=True, text=True)
        check(r.returncode != 0 and "intro" in r.stderr,
              "a site without the intro's pictures is refused (%s)" % r.stderr.strip())
        check(not os.path.exists(os.path.join(bare, "index.html")), "and nothing is written for it")

        # The server: the encoding the browser takes, and bodies that decode to the files.
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        server = subprocess.Popen([sys.executable, serve_py, site, str(port)])
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        zstd = shutil.which("zstd")
        cases = [
            ("tabuh-web.wasm", "gzip, deflate, br, zstd", "zstd" if zstd else "gzip"),
            ("tabuh-web.wasm", "gzip, deflate", "gzip"),
            ("main.js", "zstd;q=0, gzip;q=0.5", "gzip"),
            ("main.js", "GZIP", "gzip"),
            ("main.js", "", None),
            ("main.js", "br, gzip;q=0", None),
            ("assets/pictures/logo.webp", "gzip, zstd", None),
            ("assets/pictures/intro.pack", "gzip, zstd", None),
        ]
        for path, accepted, expected in cases:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            conn.request("GET", "/" + path, headers={"Accept-Encoding": accepted} if accepted else {})
            res = conn.getresponse()
            body = res.read()
            encoding = res.getheader("Content-Encoding")
            if encoding == "gzip":
                body = gzip.decompress(body)
            elif encoding == "zstd":
                body = subprocess.run([zstd, "-d", "-q", "-c"], input=body, capture_output=True, check=True).stdout
            with open(os.path.join(site, path), "rb") as f:
                whole = f.read()
            check(res.status == 200 and encoding == expected and body == whole,
                  "%s asked with \"%s\": sent as %s (%s), decodes to the file" % (path, accepted, encoding, expected))
            conn.close()
    finally:
        if server:
            server.kill()
            server.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    print("all passed" if not failures else "%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
