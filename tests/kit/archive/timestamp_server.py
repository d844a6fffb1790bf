#!/usr/bin/env python3
"""A timestamp server of RFC 3161 on the loopback, for the length of one command:
    timestamp_server.py OPENSSL FOLDER -- COMMAND...
runs COMMAND with MIREL_SIGN_TIMESTAMP naming the server, answers each request that
it posts with `openssl ts -reply` as the authority of FOLDER (tsa.cnf, tsa.pem and
tsa-key.pem), and exits with COMMAND's status once COMMAND has ended: the server lives
no longer than the command that uses it."""
import http.server
import os
import subprocess
import sys
import tempfile
import threading


def main():
    openssl, folder, separator, *command = sys.argv[1:]
    if separator != "--" or not command:
        sys.exit(__doc__)

    class Reply(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers["Content-Length"]))
            with tempfile.TemporaryDirectory() as work:
                with open(os.path.join(work, "query.tsq"), "wb") as file:
                    file.write(query)
                subprocess.run([openssl, "ts", "-reply", "-config", os.path.join(folder, "tsa.cnf"),
                                "-queryfile", os.path.join(work, "query.tsq"),
                                "-signer", os.path.join(folder, "tsa.pem"),
                                "-inkey", os.path.join(folder, "tsa-key.pem"),
                                "-out", os.path.join(work, "reply.tsr")],
                               check=True, capture_output=True)
                with open(os.path.join(work, "reply.tsr"), "rb") as file:
                    reply = file.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *arguments):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Reply)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    environment = dict(os.environ, MIREL_SIGN_TIMESTAMP=f"http://127.0.0.1:{server.server_port}/",
                       no_proxy="127.0.0.1", NO_PROXY="127.0.0.1")
    status = subprocess.run(command, env=environment).returncode
    server.shutdown()
    sys.exit(status)


main()
