#!/usr/bin/env bash
# Two starts of the real window on one data folder under Xvfb, with environments that differ as
# they do under su, cron or an ssh session: the first with its own XDG_RUNTIME_DIR, later ones
# with another or none. Every later start must hand over to the first and exit 0 without
# opening the database or changing anything in the data folders, and one window stays.
# Usage: e2e/instance-window.sh [path/to/tovrin]   (default: build/tovrin)
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(realpath "${1:-$HERE/../build/tovrin}")"

if [ -z "${TOVRIN_INSTANCE_INNER:-}" ]; then
  for tool in xvfb-run Xvfb xwininfo strace; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "instance window test: SKIPPED ($tool is not installed)"
      exit 0
    fi
  done
  [ -x "$BIN" ] || { echo "instance window test: $BIN does not exist (build it first)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" env TOVRIN_INSTANCE_INNER=1 bash "$0" "$BIN"
fi

PASSED=0
FAILED=0
pass() { echo "PASS: $1"; PASSED=$((PASSED + 1)); }
failed() { echo "FAIL: $1"; FAILED=$((FAILED + 1)); }

ROOT="$(mktemp -d /tmp/tovrin-instance.XXXXXX)"
FIRST=""
cleanup() {
  [ -n "$FIRST" ] && kill "$FIRST" 2>/dev/null && wait "$FIRST" 2>/dev/null
  rm -rf "$ROOT"
}
trap cleanup EXIT

unset DBUS_SESSION_BUS_ADDRESS TOVRIN_SELFTEST_OUT TOVRIN_RESTART_DELAY_MS TOVRIN_TEST_SCRIPT
export NO_AT_BRIDGE=1
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/home/.config" XDG_DATA_HOME="$ROOT/home/.local/share" XDG_CACHE_HOME="$ROOT/home/.cache"
mkdir -p "$ROOT/run-a" "$ROOT/run-b" && chmod 700 "$ROOT/run-a" "$ROOT/run-b"
DATA="$XDG_CONFIG_HOME/com.kelmarcis.tovrin"
LOCAL="$XDG_DATA_HOME/com.kelmarcis.tovrin"

windows() { xwininfo -root -tree 2>/dev/null | grep -c '"Tovrin": ("'; }

# The first instance, with its own runtime folder; it is up once its page has rendered.
PAGE_SCRIPT='for (let i = 0; i < 600; i++) {
  if (document.querySelector(".tovrin-theme")) return "frame";
  await new Promise((r) => setTimeout(r, 100));
}
return "no frame";'
XDG_RUNTIME_DIR="$ROOT/run-a" TOVRIN_TEST_SCRIPT="$PAGE_SCRIPT" "$BIN" 2>"$ROOT/first.err" >/dev/null &
FIRST=$!
for ((i = 0; i < 900; i++)); do
  grep -q 'test script result' "$ROOT/first.err" 2>/dev/null && break
  sleep 0.1
done
if grep -q 'test script result: "frame"' "$ROOT/first.err"; then
  pass "the first instance is up"
else
  failed "the first instance did not come up"; cat "$ROOT/first.err"
  exit 1
fi

# Later starts: none, then another runtime folder. Each is traced for what it opens.
for runtime in "" "$ROOT/run-b"; do
  label="${runtime:+XDG_RUNTIME_DIR=${runtime#"$ROOT"/}}"
  label="${label:-no XDG_RUNTIME_DIR}"
  if [ -n "$runtime" ]; then env_args=(XDG_RUNTIME_DIR="$runtime"); else env_args=(-u XDG_RUNTIME_DIR); fi
  start=$(date +%s%N)
  timeout 40 env "${env_args[@]}" strace -f -qq -e trace=open,openat,creat,mkdir,mkdirat,unlink,unlinkat,rename,renameat,renameat2 \
    -o "$ROOT/second.trace" "$BIN" 2>"$ROOT/second.err" >/dev/null
  rc=$?
  took=$((($(date +%s%N) - start) / 1000000))
  if [ "$rc" -eq 0 ]; then
    pass "$label: the second start hands over and exits 0 (${took} ms)"
  else
    failed "$label: the second start exited $rc after ${took} ms"; cat "$ROOT/second.err"
  fi
  if grep -q 'tovrin\.db' "$ROOT/second.trace"; then
    failed "$label: the second start opened the database"; grep 'tovrin\.db' "$ROOT/second.trace" | head -3
  else
    pass "$label: the second start did not open the database"
  fi
  changes="$(grep -E 'O_CREAT|O_WRONLY|O_RDWR|mkdir|unlink|rename|creat\(' "$ROOT/second.trace" | grep -F -e "$DATA" -e "$LOCAL" | grep -v 'instance\.lock", O_RDWR|O_CREAT|O_CLOEXEC' || true)"
  # (The running instance itself may write there at any time: only the second start is traced.)
  if [ -z "$changes" ]; then
    pass "$label: the second start changed nothing in the data folders"
  else
    failed "$label: the second start changed the data folders"; echo "$changes" | head -5
  fi
  if kill -0 "$FIRST" 2>/dev/null && [ "$(windows)" -eq 1 ]; then
    pass "$label: the first instance runs on with the only window"
  else
    failed "$label: windows: $(windows); first instance running: $(kill -0 "$FIRST" 2>/dev/null && echo yes || echo no)"
  fi
done

echo "instance window test: $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
