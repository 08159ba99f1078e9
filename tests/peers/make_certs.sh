#!/usr/bin/env bash
# Makes the certificates the wss tests use, in DIR: a test CA (ca.pem), a server certificate it signs for
# 127.0.0.1 and localhost (server.pem, server.key), one it signs for another host only (wronghost.pem,
# wronghost.key), one it signed for 127.0.0.1 and localhost that expired long ago (expired.pem, expired.key),
# and a self-signed one for 127.0.0.1 that no CA vouches for (selfsigned.pem, selfsigned.key).
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
q() { "$@" >/dev/null 2>&1; }
q openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Hearth Test CA" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
sign() { # name subject-alt-names
  q openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$1.key" -out "$1.csr"
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\n' "$2" > "$1.ext"
  q openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile "$1.ext" -out "$1.pem"
}
sign server "IP:127.0.0.1,DNS:localhost"
sign wronghost "DNS:game.example.invalid"
# Past dates need `openssl ca` (x509 -req takes only a day count from now).
q openssl req -newkey rsa:2048 -nodes -subj "/CN=expired" -keyout expired.key -out expired.csr
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' > expired.ext
mkdir -p ca.db
: > ca.db/index.txt
echo 01 > ca.db/serial
printf '[ca]\ndefault_ca = test\n[test]\ndatabase = ca.db/index.txt\nserial = ca.db/serial\nnew_certs_dir = ca.db\ndefault_md = sha256\npolicy = any\n[any]\ncommonName = supplied\n' > ca.cnf
q openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr -out expired.pem -notext \
  -startdate 20200101000000Z -enddate 20200102000000Z -extfile expired.ext
q openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" -keyout selfsigned.key -out selfsigned.pem \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost"
echo "certificates in $dir"
