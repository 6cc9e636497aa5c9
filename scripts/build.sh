#!/usr/bin/env bash
# Builds the front end (ui/dist) and the two programs, build/tovrin and build/tovrin-host.
# With --tests (the test command): the programs and benchmarks into build/, and the core with its
# tests under AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/, where they run.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
# The toolkit's install step would otherwise try to report usage over the network.
export IBM_TELEMETRY_DISABLED=true

bash scripts/install-deps.sh

# The front end's packages are installed again when the lock file or a patch of a package is newer
# than the installed set.
ui_installed() {
  [ -d node_modules ] && [ node_modules/.package-lock.json -nt package-lock.json ] &&
    [ -z "$(find patches -type f -newer node_modules/.package-lock.json 2>/dev/null)" ]
}
if [ -f ui/package.json ]; then
  (cd ui && { ui_installed || npm ci --no-audit --no-fund; } && npm run build)
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = "--tests" ]; then
  cmake --build build -j"$JOBS" --target tovrin_programs
else
  cmake --build build -j"$JOBS" --target tovrin tovrin-host
fi

if [ "${1:-}" = "--tests" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTOVRIN_SANITIZE=ON -DTOVRIN_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$JOBS"
fi
