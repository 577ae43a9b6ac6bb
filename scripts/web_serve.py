#!/usr/bin/env python3
"""Serves the browser build's site folder, on every network interface.

usage: web_serve.py SITE_DIR PORT [CERT KEY]
  listens on all interfaces, not only this machine: http on PORT
  (http://localhost:PORT/ here), and, given a certificate and its key,
  https on PORT+1 for a phone or tablet on the same network (service
  workers and full audio need a secure context there).

HTTP/1.1 with keep-alive. Files go out with their content types, gzip-
compressed where that helps, each with its validators (ETag and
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
import ssl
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
COMPRESSIBLE = {".html", ".js", ".mjs", ".wasm", ".json", ".webmanifest", ".txt", ".vtt", ".css", ".svg", ".ttf"}


class Body:
    """A file's bytes as sent, plain or gzipped, with its validators."""

    def __init__(self, path, stat, compressed):
        with open(path, "rb") as f:
            data = f.read()
        if compressed:
            data = gzip.compress(data, 6, mtime=0)
        self.data = data
        tag = hashlib.sha256(data).hexdigest()[:20]
        self.etag = '"%s%s"' % (tag, "-gz" if compressed else "")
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

    def body(self, path, compressed):
        stat = os.stat(path)
        key = (path, compressed)
        with self.lock:
            b = self.bodies.get(key)
            if b is None or b.stamp != (stat.st_mtime_ns, stat.st_size):
                b = Body(path, stat, compressed)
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
            compressed = ext in COMPRESSIBLE and "gzip" in self.headers.get("Accept-Encoding", "")
            body = self.site.body(path, compressed)
            if self.fresh(body):
                self.send_response(304)
                self.validators(body, ext)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            if compressed:
                self.send_header("Content-Encoding", "gzip")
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
