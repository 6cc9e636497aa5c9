#!/usr/bin/env bash
# Start-up time of the real window under Xvfb, on a throwaway HOME with an onboarded supplier and
# an empty book: from the program's start to the first drawn invoice preview. The window runs in
# self-test mode, whose report gives the page's start and its first drawn preview; the rest of
# the self-test runs after that and does not count. Prints each run and the median.
# Usage: e2e/startup-window.sh [path/to/tovrin] [runs=3]
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(realpath "${1:-$HERE/../build/tovrin}")"
HOST="$(dirname "$BIN")/tovrin-host"
RUNS="${2:-3}"

for tool in xvfb-run Xvfb jq curl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "window start-up: SKIPPED ($tool is not installed)"; exit 0; }
done
[ -x "$BIN" ] || { echo "window start-up: $BIN does not exist (build it first)" >&2; exit 1; }
[ -x "$HOST" ] || { echo "window start-up: $HOST does not exist (build it first)" >&2; exit 1; }

ROOT="$(mktemp -d /tmp/tovrin-startup.XXXXXX)"
HOST_PID=""
cleanup() {
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
  rm -rf "$ROOT"
}
trap cleanup EXIT

export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS TOVRIN_TEST_SCRIPT TOVRIN_RESTART_DELAY_MS

. "$HERE/support/onboarded-home.sh"

results=()
for run in $(seq "$RUNS"); do
  onboarded_home "$ROOT/home$run" "Start-up Studio" 29ABCDE1234F1ZW
  report="$ROOT/out$run/report.json"
  # The program's start is taken inside the X session, just before the program replaces the shell.
  TOVRIN_SELFTEST_OUT="$report" timeout 300 xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    bash -c 'date +%s%3N >"$0"; exec "$1"' "$ROOT/start$run" "$BIN" >"$ROOT/app.out" 2>"$ROOT/app.err"
  start="$(cat "$ROOT/start$run" 2>/dev/null)"
  origin="$(jq -r '.startup.timeOrigin // empty' "$report" 2>/dev/null)"
  preview="$(jq -r '.startup.firstPreviewMs // empty' "$report" 2>/dev/null)"
  if [ -z "$start" ] || [ -z "$origin" ] || [ -z "$preview" ]; then
    echo "run $run: no start-up timing in the report"; tail -5 "$ROOT/app.err"
    continue
  fi
  page=$(jq -n "$origin - $start | round")
  total=$(jq -n "$origin + $preview - $start | round")
  echo "run $run: process start to page start ${page} ms, to the first drawn preview ${total} ms"
  results+=("$total")
done
[ "${#results[@]}" -gt 0 ] || { echo "window start-up: no run gave a timing"; exit 1; }
median="$(printf '%s\n' "${results[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
echo "window start-up: process start to the first drawn preview, median ${median} ms over ${#results[@]} runs (load: $(cut -d' ' -f1-3 /proc/loadavg))"
