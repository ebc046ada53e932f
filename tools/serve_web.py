#!/usr/bin/env python3
"""Serves the browser build's site on 127.0.0.1 (loopback only: nothing on the network sees it).

    python3 tools/serve_web.py [--port 8080] [SITE_DIR]      # SITE_DIR: build/web/site

A plain static server with the types the site needs (application/wasm lets the browser compile
the module while it downloads); it never lists folders.
"""
import argparse
import functools
import http.server
import sys
from pathlib import Path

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default=str(Path(__file__).resolve().parent.parent / "build/web/site"))
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()
    site = Path(args.site)
    if not (site / "index.html").is_file():
        sys.exit(f"serve_web: {site}/index.html not found; build the site first (see README.md)")
    handler = functools.partial(SiteHandler, directory=str(site))
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        server.verbose = not args.quiet
        print(f"cellfall: http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
