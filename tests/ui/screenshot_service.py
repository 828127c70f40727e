#!/usr/bin/env python3
"""A scripted Solvane service for screenshots of the start-up and profile screens.

    tests/ui/screenshot_service.py PORT [SECONDS]

Serves on 127.0.0.1:PORT and stops by itself after SECONDS (default 600). The first path
segment before /api/v2 picks a scenario, so one server serves every run:
    http://127.0.0.1:PORT/normal/api/v2       three profiles
    http://127.0.0.1:PORT/empty/api/v2        no profile yet
    http://127.0.0.1:PORT/maintenance/api/v2  maintenance announced
    http://127.0.0.1:PORT/mandatory/api/v2    a mandatory update
    http://127.0.0.1:PORT/pairexpired/api/v2  a TV pairing that has already expired
    http://127.0.0.1:PORT/pairfail/api/v2     pairing refused (TV: create fails; phone: approve fails)
    http://127.0.0.1:PORT/pairslow/api/v2     pairing answers that take a minute (spinner, loading view)
"""
import datetime
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PROFILES = [
    {"uuid": "0b8e-home", "name": "Home IPTV", "type": "xtream", "status": "active", "is_default": True,
     "last_sync_at": "2025-03-04T17:07:00", "counts": {"channels": 1284, "movies": 5210, "series": 734}},
    {"uuid": "4c1d-sports", "name": "Sports and news from the long-named provider", "type": "m3u_url",
     "status": "active", "is_default": False, "last_sync_at": None, "counts": {"channels": 96}},
    {"uuid": "9f3a-old", "name": "Old list", "type": "m3u_file", "status": "disabled", "is_default": False,
     "last_sync_at": "2024-12-25T00:30:00Z", "counts": None},
]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, data, status=200):
        body = json.dumps({"success": status < 400, "data": data} if status < 400 else
                          {"success": False, "error": {"code": "NOT_FOUND", "message": "Not found"}}).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def route(self):
        path = self.path.split("?")[0]
        scenario, _, rest = path.lstrip("/").partition("/api/v2")
        if "Content-Length" in self.headers:
            self.rfile.read(int(self.headers["Content-Length"]))
        if rest == "/devices/register":
            return self.answer({"device_uuid": "shot-device", "device_token": "shot-token"})
        if rest == "/config":
            if scenario == "maintenance":
                return self.answer({"maintenance": {"enabled": True, "message":
                                    "We are upgrading our servers. Solvane will be back in about 30 minutes."}})
            return self.answer({})
        if rest == "/app/version":
            if scenario == "mandatory":
                return self.answer({"latest_version": "2.4.0", "latest_build": 240, "update_available": True,
                                    "mandatory": True, "download_url": "https://example.com/solvane.exe",
                                    "release_notes": "Faster channel switching.\nFixes playback of some HLS streams.\n"
                                                     "A new look for the profiles screen."})
            return self.answer({"latest_version": "1.0.0", "latest_build": 1, "update_available": False})
        if rest == "/profiles":
            return self.answer([] if scenario == "empty" else PROFILES)
        if rest.startswith("/pairing/"):
            return self.pairing(scenario, rest)
        if rest == "/sync":
            return self.answer({"records": [], "version": 0})
        return self.answer(None, 404)

    def pairing(self, scenario, rest):
        if scenario == "pairslow":
            time.sleep(60)
        if scenario == "pairfail":
            body = json.dumps({"success": False, "error": {
                "code": "PAIRING_EXPIRED",
                "message": "This pairing has expired. Generate a new QR code on the TV."}}).encode()
            self.send_response(410 if rest == "/pairing/approve" else 500)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return None
        if rest == "/pairing/create":
            ahead = -30 if scenario == "pairexpired" else 305
            expires = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(seconds=ahead)
            token = "shot-pairing-token-2f9c41d07a"
            return self.answer({"token": token, "code": "K7Q2XM", "qr_url": "https://tv.example.org/pair/" + token,
                                "expires_at": expires.strftime("%Y-%m-%dT%H:%M:%SZ"), "status": "pending"})
        if rest == "/pairing/status":
            return self.answer({"status": "pending"})
        if rest == "/pairing/approve":
            return self.answer({"tv_device": {"name": "Living room TV"},
                                "profiles": [] if scenario == "empty" else PROFILES})
        return self.answer({})

    do_GET = route
    do_POST = route
    do_DELETE = route


def main():
    port = int(sys.argv[1])
    lifetime = float(sys.argv[2]) if len(sys.argv) > 2 else 600
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    threading.Timer(lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
