#!/usr/bin/env python3
"""Serves the browser build's site on 127.0.0.1 (loopback only: nothing on the network sees it).

    python3 tools/serve_web.py [--port 8080] [SITE_DIR]      # SITE_DIR: build/web/site

A plain static server with the types the site needs (application/wasm lets the browser compile
the module while it downloads); it never lists folders. A browser that accepts Brotli or gzip
gets the copy tools/make_web_site.py compressed at build time (x.br, x.gz beside x), sent with
Content-Encoding and the type of x; any other gets x itself.
"""
import argparse
import errno
import functools
import http.server
import os
import sys
from pathlib import Path

# Content-Encoding name and the suffix of the precompressed copy, best first.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def accepted_encodings(self):
        """The codings the request's Accept-Encoding allows (a q of 0 refuses one)."""
        accepted = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = part.strip().partition(";")
            q = params.strip()
            if q.startswith("q=") and q[2:].strip() in ("0", "0.0", "0.00", "0.000"):
                continue
            if name.strip():
                accepted.add(name.strip().lower())
        return accepted

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isfile(path):
            accepted = self.accepted_encodings()
            for coding, suffix in ENCODINGS:
                if (coding in accepted or "*" in accepted) and os.path.isfile(path + suffix):
                    return self.send_precompressed(path, coding, path + suffix)
        return super().send_head()

    def send_precompressed(self, path, coding, packed):
        try:
            f = open(packed, "rb")
        except OSError:
            return super().send_head()
        fs = os.fstat(f.fileno())
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(fs.st_size))
        self.send_header("Last-Modified", self.date_time_string(fs.st_mtime))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def end_headers(self):
        # The service worker keeps the site for offline play; the browser's own cache need not.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def port_number(text):
    try:
        port = int(text)
    except ValueError:
        port = -1
    if not 0 <= port <= 65535:
        raise argparse.ArgumentTypeError(f"{text!r} is not a port (0 to 65535; 0 picks a free one)")
    return port


def stop(message):
    print(f"serve_web: {message}", file=sys.stderr)
    sys.exit(2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default=str(Path(__file__).resolve().parent.parent / "build/web/site"))
    parser.add_argument("--port", type=port_number, default=8080, help="0 picks a free port")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()
    site = Path(args.site)
    if not (site / "index.html").is_file():
        sys.exit(f"serve_web: {site}/index.html not found; build the site first (see README.md)")
    handler = functools.partial(SiteHandler, directory=str(site))
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            stop(f"port {args.port} on 127.0.0.1 is taken (another server, or this one still "
                 f"running); pick another with --port N, or --port 0 for any free one")
        if e.errno == errno.EACCES:
            stop(f"port {args.port} needs rights this user lacks; pick one above 1023 with --port N")
        stop(f"cannot listen on 127.0.0.1:{args.port}: {e.strerror}")
    with server:
        server.verbose = not args.quiet
        print(f"cellfall: http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
