#!/usr/bin/env python3
"""Names the browser build's version: writes SITE_DIR/version.json and,
from the page's template, SITE_DIR/index.html; and first packs the intro's
pictures into one file, SITE_DIR/assets/pictures/intro.pack.

usage: web_version.py SITE_DIR INDEX_TEMPLATE RELEASE

version.json holds the release (the project's version number, as the app
reports it), every served file's content hash (the first 16 hex
digits of its SHA-256) and the version, the hash of that list: any change
of any file is a new version. The page asks for its files under its
version and the service worker installs a version whole, checking each
file against its hash, so that one version's page never runs with
another's app or data. The page names its version itself (the template's
%VERSION%) and asks for what its first frame needs at once (%PRELOADS%: the
app, its data, the fonts and the intro's pictures, as the page asks for them),
so that none of them waits for another on a slow network: its own script
first, the app and its wasm, the rest after. The intro's pictures come in
one file (intro.pack: a line "TABUH-PICTURES 1", a line "NAME LENGTH" for
each picture, an empty line, then the pictures' WebP files one after
another), since on a slow network every request costs a round trip of its
own. A file is rewritten only when it changes.
"""
import hashlib
import json
import os
import re
import sys

SKIPPED = {"version.json", "index.html"}
# What the first frame needs, asked for under the version (as the page's
# main.js asks: fetches, the fonts, the app's module); the intro's pictures
# (those of main.js's INTRO) in one pack.
INTRO_PICTURE = re.compile(r"^assets/pictures/(bg_shell|logo|inst_.*)\.webp$")
PACK = "assets/pictures/intro.pack"
FIRST = [("fetch", "tabuh-web.wasm"), ("fetch", "assets/artwork/screens.json"), ("fetch", "assets/asset_index.txt"),
         ("font", "assets/fonts/DejaVuSans.woff2"), ("font", "assets/fonts/DejaVuSans-Bold.woff2")]
MODULES = ["painter.js", "picture_store.js", "web_audio.js", "web_microphone.js", "web_video.js"]  # main.js's own imports, by their plain names


def file_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()[:16]


def write_if_changed(path, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def write_pack(site):
    """Packs the intro's pictures (the site's files INTRO_PICTURE names, by name) into PACK."""
    folder = os.path.join(site, "assets", "pictures")
    names = sorted(n for n in os.listdir(folder) if INTRO_PICTURE.match("assets/pictures/" + n)) if os.path.isdir(folder) else []
    if not names:
        sys.exit("web_version.py: %s holds none of the intro's pictures" % folder)
    header, bodies = ["TABUH-PICTURES 1"], []
    for n in names:
        with open(os.path.join(folder, n), "rb") as f:
            bodies.append(f.read())
        header.append("%s %d" % (n[: -len(".webp")], len(bodies[-1])))
    write_if_changed(os.path.join(site, PACK), ("\n".join(header) + "\n\n").encode() + b"".join(bodies))


def preloads(version):
    lines = ['<link rel="modulepreload" href="main.js">', '<link rel="modulepreload" href="tabuh-web.js?v=%s">' % version]
    lines += ['<link rel="preload" as="%s" href="%s?v=%s" crossorigin>' % (FIRST[0] + (version,))]
    lines += ['<link rel="modulepreload" href="%s">' % m for m in MODULES]
    for kind, path in FIRST[1:] + [("fetch", PACK)]:
        lines.append('<link rel="preload" as="%s" href="%s?v=%s" crossorigin>' % (kind, path, version))
    return "\n".join(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[3])
    site, template, release = sys.argv[1:]
    if not os.path.isfile(template):
        sys.exit("web_version.py: no page template %s" % template)
    with open(template, encoding="utf-8") as f:
        page = f.read()
    if "%VERSION%" not in page:
        sys.exit("web_version.py: %s names no %%VERSION%%: not the page's template (a built index.html?)" % template)
    write_pack(site)
    files = {}
    for folder, dirs, names in os.walk(site):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, site).replace(os.sep, "/")
            if rel in SKIPPED:
                continue
            if os.path.islink(path):
                sys.exit("web_version.py: %s is a link: the site holds files only" % rel)
            files[rel] = file_hash(path)
    listing = "".join("%s %s\n" % (p, h) for p, h in sorted(files.items()))
    listing += "index.html %s\n" % hashlib.sha256(page.encode()).hexdigest()[:16]  # its template
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]
    page = page.replace("%PRELOADS%", preloads(version)).replace("%VERSION%", version)
    write_if_changed(os.path.join(site, "index.html"), page)
    files["index.html"] = hashlib.sha256(page.encode()).hexdigest()[:16]
    text = json.dumps({"version": version, "release": release, "files": files}, indent=0, sort_keys=True) + "\n"
    write_if_changed(os.path.join(site, "version.json"), text)


if __name__ == "__main__":
    main()
