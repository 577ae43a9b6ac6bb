#!/usr/bin/env python3
"""Serves the browser build's site folder, on every network interface.

usage: web_serve.py SITE_DIR PORT [CERT KEY]
  listens on all interfaces, not only this machine: http on PORT
  (http://localhost:PORT/ here), and, given a certificate and its key,
  https on PORT+1 for a phone or tablet on the same network (service
  workers and full audio need a secure context there).

HTTP/1.1 with keep-alive. Files go out with their content types,
compressed where that helps (zstd where the browser takes it and the zstd
tool is installed, else gzip), each with its validators (ETag and
Last-Modified, compressed or not), and never used by the browser without
asking (Cache-Control: no-cache): a rebuild is seen at once, an unchanged
file costs a 304. Only files inside SITE_DIR are served: no directory
listings, nothing a link leads to outside the folder, no hidden files.
"""
import email.utils
import gzip
import hashlib
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".txt": "text/plain; charset=utf-8",
    ".vtt": "text/vtt; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".svg": "image/svg+xml",
    ".webp": "image/webp",
    ".png": "image/png",
    ".ogg": "audio/ogg",
    ".opus": "audio/ogg",
    ".wav": "audio/wav",
    ".webm": "video/webm",
    ".mp4": "video/mp4",
    ".woff2": "font/woff2",
    ".ttf": "font/ttf",
}
ZSTD = shutil.which("zstd")  # about a seventh smaller than gzip on the wasm; else gzip alone
COMPRESSIBLE = {".html", ".js", ".mjs", ".wasm", ".json", ".webmanifest", ".txt", ".vtt", ".css", ".svg", ".ttf"}


def compress(data, encoding):
    if encoding == "zstd":
        try:
            return subprocess.run([ZSTD, "-19", "-q", "-c"], input=data, capture_output=True, check=True).stdout
        except (OSError, subprocess.CalledProcessError):
            return None  # sent gzipped instead
    return gzip.compress(data, 9, mtime=0)


def encoding_for(accepted):
    """The encoding to send in, of those an Accept-Encoding header takes (None: as it is)."""
    taken = set()
    for item in accepted.split(","):
        name, _, params = item.strip().partition(";")
        q = params.strip()
        if q.startswith("q="):
            try:
                if float(q[2:]) <= 0:
                    continue
            except ValueError:
                continue
        taken.add(name.strip().lower())
    if ZSTD and "zstd" in taken:
        return "zstd"
    return "gzip" if "gzip" in taken else None


class Body:
    """A file's bytes as sent, plain or compressed (gzip or zstd), with its validators."""

    def __init__(self, path, stat, encoding):
        with open(path, "rb") as f:
            data = f.read()
        if encoding:
            packed = compress(data, encoding)
            if packed is None:
                encoding, packed = "gzip", compress(data, "gzip")
            data = packed
        self.data = data
        self.encoding = encoding
        tag = hashlib.sha256(data).hexdigest()[:20]
        self.etag = '"%s%s"' % (tag, {"gzip": "-gz", "zstd": "-zst"}.get(encoding, ""))
        self.modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        self.mtime = int(stat.st_mtime)


class Site:
    """The served folder: maps a request path to a file inside it, and keeps each file's bodies until it changes."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.bodies = {}
        self.lock = threading.Lock()

    def file(self, url_path):
        """The real path of the file a request names, or None if it names none inside the site."""
        parts = [p for p in urllib.parse.unquote(url_path).split("/") if p]
        if any(p in (".", "..") or p.startswith(".") or "\\" in p or "\0" in p for p in parts):
            return None
        path = os.path.join(self.root, *parts)
        if url_path.endswith("/") or not parts:
            path = os.path.join(path, "index.html")
        real = os.path.realpath(path)
        if os.path.commonpath([real, self.root]) != self.root or not os.path.isfile(real):
            return None
        return real

    def body(self, path, encoding):
        stat = os.stat(path)
        key = (path, encoding)
        with self.lock:
            b = self.bodies.get(key)
            if b is None or b.stamp != (stat.st_mtime_ns, stat.st_size):
                b = Body(path, stat, encoding)
                b.stamp = (stat.st_mtime_ns, stat.st_size)
                self.bodies[key] = b
            return b


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive: every reply carries its length
    site = None

    def do_GET(self):
        self.reply(send_body=True)

    def do_HEAD(self):
        self.reply(send_body=False)

    def reply(self, send_body):
        try:
            path = self.site.file(urllib.parse.urlsplit(self.path).path)
            if path is None:
                self.plain(404, "Not found\n", send_body)
                return
            ext = os.path.splitext(path)[1]
            encoding = encoding_for(self.headers.get("Accept-Encoding", "")) if ext in COMPRESSIBLE else None
            body = self.site.body(path, encoding)
            if self.fresh(body):
                self.send_response(304)
                self.validators(body, ext)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            if body.encoding:
                self.send_header("Content-Encoding", body.encoding)
            self.validators(body, ext)
            self.send_header("Content-Length", str(len(body.data)))
            self.end_headers()
            if send_body:
                self.wfile.write(body.data)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the browser went away (a page closed mid-download)

    def fresh(self, body):
        """Whether the browser's copy is this body (If-None-Match first, else If-Modified-Since)."""
        tags = self.headers.get("If-None-Match")
        if tags is not None:
            return any(t.strip().removeprefix("W/") in (body.etag, "*") for t in tags.split(","))
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return body.mtime <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, OverflowError):
                return False
        return False

    def validators(self, body, ext):
        self.send_header("ETag", body.etag)
        self.send_header("Last-Modified", body.modified)
        self.send_header("Cache-Control", "no-cache")
        if ext in COMPRESSIBLE:
            self.send_header("Vary", "Accept-Encoding")

    def plain(self, code, text, send_body):
        data = text.encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if send_body:
            self.wfile.write(data)

    def end_headers(self):
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass  # quiet: the script's own lines are what the user reads


def serve(server):
    with server:
        server.serve_forever()


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__.strip().splitlines()[2] + "\n" + "\n".join(__doc__.strip().splitlines()[3:7]))
    site, port = sys.argv[1], int(sys.argv[2])
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit("web_serve.py: %s holds no index.html: not a built site" % site)
    Handler.site = Site(site)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    http.server.ThreadingHTTPServer.daemon_threads = True
    servers = [http.server.ThreadingHTTPServer(("", port), Handler)]
    if len(sys.argv) == 5:
        secure = http.server.ThreadingHTTPServer(("", port + 1), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        servers.append(secure)
    threads = [threading.Thread(target=serve, args=(s,), daemon=True) for s in servers]
    for t in threads:
        t.start()
    try:
        for t in threads:
            t.join()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
