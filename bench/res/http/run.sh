#!/usr/bin/env bash
# The HTTP side-by-side runs: ThreadDownloadFile against the curl command line on a 100 MiB file, and 1,000
# small GETs through HttpManager against a blocking libcurl loop, all against the local peer on 127.0.0.1.
set -euo pipefail
build=${1:-build}
exec "$build/bench/http_peer_bench" --download-mb "${HTTP_BENCH_MB:-100}" --requests "${HTTP_BENCH_REQUESTS:-1000}" --runs 3
