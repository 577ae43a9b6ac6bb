#!/usr/bin/env python3
"""Names the browser build's version: writes SITE_DIR/version.json.

usage: web_version.py SITE_DIR

version.json holds every served file's content hash (the first 16 hex
digits of its SHA-256) and the version, the hash of that list: any change
of any file is a new version. The page asks for its files under its
version and the service worker installs a version whole, checking each
file against its hash, so that one version's page never runs with
another's app or data. The file is rewritten only when the version changes.
"""
import hashlib
import json
import os
import sys

SKIPPED = {"version.json"}


def file_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()[:16]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2])
    site = sys.argv[1]
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit("web_version.py: %s holds no index.html: not a built site" % site)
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
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]
    out = os.path.join(site, "version.json")
    text = json.dumps({"version": version, "files": files}, indent=0, sort_keys=True) + "\n"
    try:
        with open(out, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
