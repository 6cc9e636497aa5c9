#!/usr/bin/env bash
# The browser tests (Debian's Chromium driven by playwright-core against build/tovrin-host) and
# the smoke, single-instance, digits and held-key tests of the real window under Xvfb. Expects build/ and ui/node_modules to exist.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
echo "==> node --test e2e/"
TOVRIN_HOST="${TOVRIN_HOST:-$PWD/build/tovrin-host}" node --test e2e/ || status=1
echo "==> e2e/window-smoke.sh"
bash e2e/window-smoke.sh "${TOVRIN_APP:-$PWD/build/tovrin}" || status=1
echo "==> e2e/instance-window.sh"
bash e2e/instance-window.sh "${TOVRIN_APP:-$PWD/build/tovrin}" || status=1
echo "==> e2e/digits-window.sh"
bash e2e/digits-window.sh "${TOVRIN_APP:-$PWD/build/tovrin}" || status=1
echo "==> e2e/held-key-window.sh"
bash e2e/held-key-window.sh "${TOVRIN_APP:-$PWD/build/tovrin}" || status=1
exit "$status"
