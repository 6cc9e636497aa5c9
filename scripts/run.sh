#!/usr/bin/env bash
# Builds the front end and the programs (installing what it needs) and starts Tovrin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/tovrin "$@"
