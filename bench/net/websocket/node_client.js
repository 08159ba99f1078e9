// The Node.js side of the round-trip comparison: the same framing (18-byte little-endian header), the same
// key exchange (RSA PKCS#1 v1.5, the phone key in XML form) and the same AES-CBC session cipher, over the npm
// package `ws`, against the same echo peer.
//   node node_client.js URL COUNT SIZE WINDOW
'use strict';
const crypto = require('crypto');
const WebSocket = require('ws');

const [url, count, size, windowSize] = [process.argv[2], +process.argv[3], +process.argv[4], +process.argv[5]];
const ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ';

function frame(command, payload) {
  const header = Buffer.alloc(18);
  header.writeUInt16LE(45820, 0);
  header.writeInt32LE(payload.length + 16, 2);
  header.writeInt32LE(command, 6);
  return Buffer.concat([header, payload]);
}

function parse(data) {
  const length = data.readInt32LE(2);
  return { command: data.readInt32LE(6), payload: data.subarray(18, 18 + Math.max(0, length - 16)) };
}

const { publicKey, privateKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 1024, publicExponent: 65537 });
const jwk = publicKey.export({ format: 'jwk' });
const b64 = (s) => Buffer.from(s, 'base64url').toString('base64');
const xml = `<RSAKeyValue><Modulus>${b64(jwk.n)}</Modulus><Exponent>${b64(jwk.e)}</Exponent></RSAKeyValue>`;

let phoneHalf = '';
for (let i = 0; i < 16; i++) phoneHalf += ALPHABET[crypto.randomInt(62)];
let key = null, iv = null;
const encrypt = (b) => { const c = crypto.createCipheriv('aes-256-cbc', key, iv); return Buffer.concat([c.update(b), c.final()]); };
const decrypt = (b) => { const d = crypto.createDecipheriv('aes-256-cbc', key, iv); return Buffer.concat([d.update(b), d.final()]); };

const ws = new WebSocket(url);
ws.binaryType = 'nodebuffer';
const payload = Buffer.alloc(size, 'p');
let sent = 0, received = 0, start = 0;

function pump() {
  while (sent < count && sent - received < windowSize) {
    ws.send(frame(200, encrypt(payload)));
    sent++;
  }
}

ws.on('open', () => ws.send(frame(100, Buffer.from(xml))));
ws.on('message', (data) => {
  const f = parse(data);
  if (f.command === 100) {
    const serverKey = crypto.createPublicKey(f.payload.toString());
    const half = crypto.publicEncrypt({ key: serverKey, padding: crypto.constants.RSA_PKCS1_PADDING }, Buffer.from(phoneHalf));
    ws.send(frame(101, Buffer.from(half.toString('base64'))));
  } else if (f.command === 101) {
    const serverHalf = crypto.privateDecrypt({ key: privateKey, padding: crypto.constants.RSA_PKCS1_PADDING },
                                             Buffer.from(f.payload.toString(), 'base64'));
    key = Buffer.concat([Buffer.from(phoneHalf), serverHalf]);
    iv = Buffer.from(phoneHalf);
    start = process.hrtime.bigint();
    pump();
  } else if (f.command === 200) {
    decrypt(f.payload);
    received++;
    if (received === count) {
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      console.log(`node count=${count} size=${size} window=${windowSize} seconds=${seconds.toFixed(4)} ` +
                  `rtt_us=${(seconds / count * 1e6).toFixed(2)} msgs_per_s=${Math.round(count / seconds)}`);
      ws.close();
    } else {
      pump();
    }
  }
});
ws.on('error', (e) => { console.error('node client:', e.message); process.exit(1); });
setTimeout(() => { console.error('node client: timed out'); process.exit(1); }, 120000).unref();
