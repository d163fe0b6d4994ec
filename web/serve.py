#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves a built site on the loopback: serve.py SITE [PORT] (8000 by default).
WebAssembly goes out as application/wasm, which browsers need to compile it
while it arrives. Each file is sent with its length, so that a browser
keeps the connection open for the next."""

import functools
import http.server
import sys

site = sys.argv[1]
port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".woff2": "font/woff2",
        ".js": "text/javascript",
    }

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=site))
print(f"Serving {site} on http://127.0.0.1:{server.server_port}/", flush=True)
server.serve_forever()
