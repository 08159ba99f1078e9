#!/usr/bin/env bash
# Installs the Debian packages Hearth builds, tests and benchmarks with. Idempotent: it asks apt only for
# what is missing and runs `apt-get update` only when something must be installed. Works as root or with sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libluajit2-5.1-dev lua-cjson-dev lua-lpeg-dev lua-socket-dev
  libprotobuf-dev protobuf-compiler
  libssl-dev openssl libpugixml-dev libboost-dev libcurl4-openssl-dev curl nlohmann-json3-dev
  libpcre2-dev libzip-dev libsqlite3-dev libicu-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core fonts-thai-tlwg
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-websockets python3-cryptography
  xvfb x11-apps
)
# Hyperscan runs only on x86-64; the text filter's benchmark compares against it there and goes without it
# elsewhere (the shell itself never links it).
if [ "$(uname -m)" = x86_64 ]; then
  packages+=(libhyperscan-dev)
fi

# Optional sets: --bench adds what the benchmarks compare against, --fuzz the fuzzing toolchain.
for arg in "$@"; do
  case "$arg" in
    --bench) packages+=(love hyperfine nodejs) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "deps: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi

echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
