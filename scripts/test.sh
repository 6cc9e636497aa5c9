#!/usr/bin/env bash
# Builds everything and runs every test suite: the core's tests (under AddressSanitizer and
# UndefinedBehaviorSanitizer), the front end's tests and the browser and window tests.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="$JOBS"

bash scripts/build.sh --tests || { echo "build failed"; exit 1; }

status=0
run() {
  echo "==> $*"
  "$@" || { echo "FAILED: $*"; status=1; }
}

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run ctest --test-dir build-asan --output-on-failure -j"$JOBS"

if [ -f ui/package.json ]; then
  run bash -c "cd ui && npm test"
fi
for suite in e2e/run.sh; do
  [ -x "$suite" ] && run "$suite"
done

# The unattended self-test of the real window under Xvfb (diagnostics, issue, archive, export),
# with the exported PDFs checked by qpdf, pdffonts and pdftotext.
run bash e2e/selftest-window.sh build/tovrin build/tovrin-host

if [ "$status" -eq 0 ]; then echo "All test suites passed."; else echo "Some test suites failed."; fi
exit "$status"
