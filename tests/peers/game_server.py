#!/usr/bin/python3
"""A game server for tests and benchmarks, on 127.0.0.1 only, that stops by itself.

It speaks the game protocol: one frame per binary WebSocket message, an 18-byte little-endian header
(marker FC B2, length = payload + 16, command, 0, 0) and the payload. It holds its own RSA key, takes the
phone's public key in XML form, decrypts the phone half of the session key (PKCS#1 v1.5), returns its own half
encrypted under the phone's key, and from then on answers with AES-CBC payloads built by the same rules from its
side (key = phone half + server half, IV = phone half, PKCS#7).

Commands (payload encrypted both ways only for ECHO_SECRET and BAD_CIPHER's answers):
  100 HELLO        phone public key XML         -> 100 the server public key (PEM)
  101 HALF         Base64 of the phone half      -> 101 Base64 of the server half under the phone key
  200 ECHO_SECRET  AES payload                   -> 200 AES of b"echo:" + payload
  201 ECHO         plain payload                 -> 201 the same bytes
  900 CLOSE        -                             -> closes with code 1000
  901 STALL        -                             -> stops reading and sending (no pongs either)
  902 MALFORMED    -                             -> a 10-byte message, a frame whose length field is 5, a frame
                                                    with a wrong marker, then 902 "still here"
  903 HUGE         decimal byte count            -> one message of that many bytes
  904 BAD_CIPHER   -                             -> 200 with bytes that do not decrypt, then 200 AES of b"after"
  905 DROP         -                             -> drops the TCP connection without a close
  906 PUSH         decimal count                 -> that many 201 frames of 64 bytes, then 906
  907 FLOOD        "count size" in decimal       -> that many 907 frames of `size` bytes each, as fast as the
                                                    connection takes them; each payload starts with its
                                                    number (0, 1, ...) as a 4-byte little-endian integer
The path /forbidden is refused with HTTP 403.
With --stats-file FILE, every connection's end rewrites FILE with one JSON object: the connections closed so
far and the messages received and sent on all of them.
Usage: game_server.py [--tls CERT KEY] [--no-deflate] [--lifetime SECONDS] [--port-file FILE] [--stats-file FILE]
It prints "PORT <n> PID <pid>" on its first line.
"""
import argparse
import asyncio
import base64
import http
import json
import os
import random
import ssl
import string
import struct
import sys
import xml.etree.ElementTree as ET

import logging

import websockets
from cryptography.hazmat.primitives import hashes, padding, serialization
from cryptography.hazmat.primitives.asymmetric import padding as rsa_padding
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

MARKER = 45820
HEADER = struct.Struct("<HiiII")
ALPHABET = string.digits + string.ascii_lowercase + string.ascii_uppercase

SERVER_KEY = rsa.generate_private_key(public_exponent=65537, key_size=1024)
SERVER_PEM = SERVER_KEY.public_key().public_bytes(
    serialization.Encoding.PEM, serialization.PublicFormat.SubjectPublicKeyInfo)


def frame(command, payload=b"", marker=MARKER, length=None):
    if length is None:
        length = len(payload) + 16
    return HEADER.pack(marker, length, command, 0, 0) + payload


def key_from_xml(text):
    root = ET.fromstring(text)
    if root.tag != "RSAKeyValue":
        raise ValueError("not an RSAKeyValue")
    number = lambda tag: int.from_bytes(base64.b64decode(root.find(tag).text), "big")
    return rsa.RSAPublicNumbers(number("Exponent"), number("Modulus")).public_key()


class Session:
    def __init__(self):
        self.phone_key = None
        self.key = None
        self.iv = None

    def encrypt(self, data):
        padder = padding.PKCS7(128).padder()
        body = padder.update(data) + padder.finalize()
        enc = Cipher(algorithms.AES(self.key), modes.CBC(self.iv)).encryptor()
        return enc.update(body) + enc.finalize()

    def decrypt(self, data):
        dec = Cipher(algorithms.AES(self.key), modes.CBC(self.iv)).decryptor()
        body = dec.update(data) + dec.finalize()
        unpadder = padding.PKCS7(128).unpadder()
        return unpadder.update(body) + unpadder.finalize()


STATS = {"closed": 0, "received": 0, "sent": 0}
STATS_FILE = None


async def send(ws, data):
    STATS["sent"] += 1
    await ws.send(data)


def connection_ended():
    STATS["closed"] += 1
    if STATS_FILE:
        with open(STATS_FILE + ".tmp", "w") as f:
            f.write(json.dumps(STATS))
        os.replace(STATS_FILE + ".tmp", STATS_FILE)


async def handle(ws, *rest):
    try:
        await serve_connection(ws)
    except websockets.ConnectionClosed:
        pass
    finally:
        connection_ended()


async def serve_connection(ws):
    session = Session()
    async for message in ws:
        STATS["received"] += 1
        if isinstance(message, str) or len(message) < 18:
            continue
        _, length, command, _, _ = HEADER.unpack_from(message)
        payload = message[18:18 + max(0, length - 16)]
        if command == 100:
            session.phone_key = key_from_xml(payload.decode("utf-8"))
            await send(ws, frame(100, SERVER_PEM))
        elif command == 101:
            phone_half = SERVER_KEY.decrypt(base64.b64decode(payload), rsa_padding.PKCS1v15())
            server_half = "".join(random.choice(ALPHABET) for _ in range(16)).encode()
            session.key = phone_half + server_half
            session.iv = phone_half[:16]
            answer = session.phone_key.encrypt(server_half, rsa_padding.PKCS1v15())
            await send(ws, frame(101, base64.b64encode(answer)))
        elif command == 200:
            await send(ws, frame(200, session.encrypt(b"echo:" + session.decrypt(payload))))
        elif command == 201:
            await send(ws, frame(201, payload))
        elif command == 900:
            await ws.close(1000, "asked to close")
            return
        elif command == 901:
            ws.transport.pause_reading()
            await asyncio.sleep(3600)
        elif command == 902:
            await send(ws, b"\x01" * 10)
            await send(ws, frame(902, b"abcdefgh", length=5))
            await send(ws, frame(902, b"odd marker", marker=0x1234))
            await send(ws, frame(902, b"still here"))
        elif command == 903:
            size = int(payload.decode())
            await send(ws, frame(903, b"\x00" * max(0, size - 18)))
        elif command == 904:
            await send(ws, frame(200, b"\x07" * 31))
            await send(ws, frame(200, session.encrypt(b"after")))
        elif command == 905:
            ws.transport.abort()
            return
        elif command == 906:
            body = bytes(range(64))
            for _ in range(int(payload.decode())):
                await send(ws, frame(201, body))
            await send(ws, frame(906))
        elif command == 907:
            count, size = (int(v) for v in payload.decode().split())
            filler = bytes(range(256)) * (max(0, size - 22) // 256 + 1)
            for i in range(count):
                await send(ws, frame(907, struct.pack("<i", i) + filler[:max(0, size - 22)]))


async def refuse_forbidden(path, headers):
    # The path /forbidden is answered with a plain HTTP 403 instead of the upgrade.
    if path.startswith("/forbidden"):
        return http.HTTPStatus.FORBIDDEN, [], b"no entry\n"
    return None


async def main():
    # Clients that vanish mid-message are what several tests do on purpose: no tracebacks for them.
    logging.getLogger("websockets").setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--no-deflate", action="store_true")
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--port-file")
    parser.add_argument("--stats-file")
    args = parser.parse_args()
    global STATS_FILE
    STATS_FILE = args.stats_file

    tls = None
    if args.tls:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(args.tls[0], args.tls[1])
    async with websockets.serve(handle, "127.0.0.1", 0, ssl=tls, ping_interval=None,
                                compression=None if args.no_deflate else "deflate",
                                max_size=64 << 20, process_request=refuse_forbidden) as server:
        port = server.sockets[0].getsockname()[1]
        if args.port_file:
            with open(args.port_file + ".tmp", "w") as f:
                f.write(str(port))
            os.replace(args.port_file + ".tmp", args.port_file)
        print("PORT %d PID %d" % (port, os.getpid()), flush=True)
        await asyncio.sleep(args.lifetime)


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
