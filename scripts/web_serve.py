#!/usr/bin/env python3
"""Serves the browser build's folder on all interfaces.

usage: web_serve.py SITE_DIR PORT [CERT KEY]

Plain http on PORT (for this machine: http://localhost:PORT/), and, given a
certificate and its key, https on PORT+1 for other devices on the network
(service workers and full audio need a secure context there). Files go out
with their content types, gzip-compressed where that helps, and never
cached by the browser without asking (a rebuild is seen at once).
"""
import gzip
import http.server
import os
import ssl
import sys
import threading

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


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def do_GET(self):
        try:
            self.send_file()
        except (BrokenPipeError, ConnectionResetError):
            pass  # the browser went away (a page closed mid-download)

    def send_file(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        if (ext in COMPRESSIBLE and os.path.isfile(path) and "gzip" in self.headers.get("Accept-Encoding", "")
                and "Range" not in self.headers):
            with open(path, "rb") as f:
                body = gzip.compress(f.read(), 6)
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, fmt, *args):
        pass  # quiet: the script's own lines are what the user reads


def serve(server):
    with server:
        server.serve_forever()


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit("usage: web_serve.py SITE_DIR PORT [CERT KEY]")
    site, port = sys.argv[1], int(sys.argv[2])
    handler = lambda *a, **k: Handler(*a, directory=site, **k)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    servers = [http.server.ThreadingHTTPServer(("", port), handler)]
    if len(sys.argv) == 5:
        secure = http.server.ThreadingHTTPServer(("", port + 1), handler)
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
