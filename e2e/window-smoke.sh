#!/usr/bin/env bash
# Smoke test of the real window (GTK + WebKitGTK) under Xvfb, with a temporary HOME:
#  1. the window appears and its page loads (the frame renders from the core's settings);
#  1b. the render worker starts from the window's own scheme and renders a sample invoice;
#  2. a second start exits 0 within a few seconds while the first stays up;
#  3. restart_app leaves exactly one running instance, started with the same arguments;
#  4. a start-up failure (a file where the data folder belongs) exits 1 with its stderr line,
#     and without TOVRIN_SELFTEST_OUT it shows the "Tovrin could not start" dialog.
# Usage: e2e/window-smoke.sh [path/to/tovrin]   (default: build/tovrin)
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(realpath "${1:-$HERE/../build/tovrin}")"

if [ -z "${TOVRIN_SMOKE_INNER:-}" ]; then
  if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    echo "window smoke: SKIPPED (Xvfb is not installed)"
    exit 0
  fi
  if [ ! -x "$BIN" ]; then
    echo "window smoke: $BIN does not exist (build it first)" >&2
    exit 1
  fi
  # One X server for the whole run, so that a restarted process finds the same display.
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" env TOVRIN_SMOKE_INNER=1 bash "$0" "$BIN"
fi

PASSED=0
FAILED=0
pass() { echo "PASS: $1"; PASSED=$((PASSED + 1)); }
failed() { echo "FAIL: $1"; FAILED=$((FAILED + 1)); }

ROOT="$(mktemp -d /tmp/tovrin-window-smoke.XXXXXX)"
STARTED=()
cleanup() {
  for pid in "${STARTED[@]}" $(instances); do
    kill "$pid" 2>/dev/null
  done
  rm -rf "$ROOT"
}
trap cleanup EXIT

SMOKE_ID="smoke-$$-$RANDOM"
unset DBUS_SESSION_BUS_ADDRESS TOVRIN_SELFTEST_OUT TOVRIN_RESTART_DELAY_MS TOVRIN_TEST_SCRIPT
export NO_AT_BRIDGE=1 TOVRIN_SMOKE_ID="$SMOKE_ID"

use_home() {
  export HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share" XDG_CACHE_HOME="$1/.cache"
  export XDG_RUNTIME_DIR="$1/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Processes of this run: every one carries TOVRIN_SMOKE_ID in its environment.
instances() {
  for env in /proc/[0-9]*/environ; do
    pid="${env#/proc/}"
    pid="${pid%/environ}"
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$BIN" ] || continue
    tr '\0' '\n' <"$env" 2>/dev/null | grep -qx "TOVRIN_SMOKE_ID=$SMOKE_ID" && echo "$pid"
  done
}

wait_for_line() {  # file pattern seconds
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

wait_for_window() {  # title seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    xwininfo -root -tree 2>/dev/null | grep -q "\"$1\"" && return 0
    sleep 0.1
  done
  return 1
}

wait_gone() {  # pid seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# Waits for the frame to render (first-run setup or header) and answers its text.
PAGE_SCRIPT='for (let i = 0; i < 300; i++) {
  const t = document.querySelector(".tovrin-theme");
  if (t && /Tovrin/.test(t.textContent || "")) return "frame: " + document.title + " | " + t.textContent.replace(/\s+/g, " ").trim();
  await new Promise((r) => setTimeout(r, 100));
}
return "no frame: " + document.body.innerHTML.slice(0, 200);'

# --- 1. The window appears and its page loads.
use_home "$ROOT/home1"
"$BIN" 2>"$ROOT/first.err" >/dev/null &
FIRST=$!
STARTED+=("$FIRST")
if wait_for_window "Tovrin" 60; then
  geometry=""
  for ((i = 0; i < 50; i++)); do
    geometry="$(xwininfo -name Tovrin 2>/dev/null | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{if (w) print w "x" h "+" x "+" y}')"
    [ "$geometry" = "1360x900+120+50" ] && break
    sleep 0.1
  done
  # The screen is 1600x1000: centred means at (120, 50).
  if [ "$geometry" = "1360x900+120+50" ]; then pass "the window opens centred at 1360x900"; else failed "window geometry is $geometry"; fi
else
  failed "no window titled Tovrin appeared"; cat "$ROOT/first.err"
fi
kill "$FIRST" 2>/dev/null
wait "$FIRST" 2>/dev/null
if [ -f "$XDG_CONFIG_HOME/com.kelmarcis.tovrin/.window-state.json" ]; then
  pass "the window state is saved when the program ends"
else
  failed "no .window-state.json after the window closed"
fi

# --- 1b. The render worker runs in the window: the app's own worker script, loaded from
# tovrin://localhost/ with its fonts, starts, renders a sample invoice and answers its pages.
JOB_JSON="$(cd "$HERE/../ui" && node scripts/sample-render-job.mjs 2>"$ROOT/job.err")"
if [ -z "$JOB_JSON" ]; then
  failed "could not build the sample render job"; cat "$ROOT/job.err"
else
  WORKER_SCRIPT='const job = '"$JOB_JSON"';
for (let i = 0; i < 300 && !document.querySelector(".tovrin-theme"); i++) await new Promise((r) => setTimeout(r, 100));
const page = await (await fetch("/index.html")).text();
const seen = new Set();
const queue = [...page.matchAll(/\/assets\/[\w.-]+\.js/g)].map((m) => m[0]);
let workerPath = null;
while (queue.length && !workerPath) {
  const path = queue.shift();
  if (seen.has(path)) continue;
  seen.add(path);
  const res = await fetch(path);
  const text = await res.text();
  const m = /render\.worker-[\w-]+\.js/.exec(text);
  if (m) workerPath = "/assets/" + m[0];
  for (const x of text.matchAll(/assets\/[\w.-]+\.js/g)) queue.push("/" + x[0]);
}
if (!workerPath) return "no render worker among the assets";
const types = [(await fetch(workerPath)).headers.get("content-type"), (await fetch("/fonts/manifest.json")).headers.get("content-type")];
const w = new Worker(workerPath, { type: "module" });
const started = performance.now();
const answer = await new Promise((resolve) => {
  const stop = setTimeout(() => resolve("timed out"), 90000);
  w.onerror = (e) => { clearTimeout(stop); resolve("worker error: " + (e.message || "script error")); };
  w.onmessage = (e) => {
    const m = e.data;
    if (m.type === "ready") w.postMessage({ type: "render", job: { id: 1, model: job.model, prefs: job.prefs, userFonts: [] } });
    else if (m.type === "result") { clearTimeout(stop); resolve("worker rendered " + m.result.pages + " page(s), " + m.result.bytes.length + " bytes in " + Math.round(performance.now() - started) + " ms"); }
    else if (m.type === "error") { clearTimeout(stop); resolve("worker failed: " + m.message); }
  };
});
w.terminate();
return answer + " | types " + types.join(" ");'
  TOVRIN_TEST_SCRIPT="$WORKER_SCRIPT" "$BIN" 2>"$ROOT/worker.err" >/dev/null &
  WORKER_PID=$!
  STARTED+=("$WORKER_PID")
  if wait_for_line "$ROOT/worker.err" "test script" 120 && grep -q 'test script result: "worker rendered 1 page(s)' "$ROOT/worker.err"; then
    pass "render mode worker: $(grep -o 'worker rendered[^"]*' "$ROOT/worker.err")"
  else
    failed "the render worker did not render in the window"; cat "$ROOT/worker.err"
  fi
  kill "$WORKER_PID" 2>/dev/null
  wait "$WORKER_PID" 2>/dev/null
fi

TOVRIN_TEST_SCRIPT="$PAGE_SCRIPT" "$BIN" 2>"$ROOT/first.err" >/dev/null &
FIRST=$!
STARTED+=("$FIRST")
if wait_for_line "$ROOT/first.err" "test script result" 60 && grep -q 'test script result: "frame: Tovrin' "$ROOT/first.err"; then
  pass "the page loads and renders the frame"
else
  failed "the page did not render the frame"; cat "$ROOT/first.err"
fi

# --- 2. A second start hands over and exits 0 while the first stays up.
start=$(date +%s%N)
timeout 20 "$BIN" 2>"$ROOT/second.err" >/dev/null
rc=$?
took=$((($(date +%s%N) - start) / 1000000))
if [ "$rc" -eq 0 ] && [ "$took" -le 5000 ]; then pass "a second start exits 0 (${took} ms)"; else failed "second start: exit $rc after ${took} ms"; cat "$ROOT/second.err"; fi
if kill -0 "$FIRST" 2>/dev/null; then pass "the first instance is still running"; else failed "the first instance ended"; fi
kill "$FIRST" 2>/dev/null
wait "$FIRST" 2>/dev/null

# --- 3. restart_app leaves exactly one instance, with the same arguments.
RESTART_SCRIPT='for (let i = 0; i < 300 && !document.querySelector(".tovrin-theme"); i++) await new Promise((r) => setTimeout(r, 100));
const r = await fetch("tovrin://localhost/ipc/restart_app", { method: "POST", headers: { "content-type": "application/json" }, body: "{}" });
return "restart answered " + r.status + " " + (await r.text());'
TOVRIN_TEST_SCRIPT="$RESTART_SCRIPT" "$BIN" --smoke-extra-arg 2>"$ROOT/restart.err" >/dev/null &
OLD=$!
STARTED+=("$OLD")
if wait_gone "$OLD" 60; then
  wait "$OLD"
  rc=$?
  if [ "$rc" -eq 0 ]; then pass "restart_app ends the running instance with exit code 0"; else failed "restart_app: old instance exit $rc"; cat "$ROOT/restart.err"; fi
else
  failed "the instance did not end after restart_app"; cat "$ROOT/restart.err"
fi
sleep 6  # the new process waits 1.5 s, then builds its window
mapfile -t now < <(instances)
if [ "${#now[@]}" -eq 1 ] && [ "${now[0]}" != "$OLD" ]; then
  pass "exactly one instance runs after the restart"
  if tr '\0' ' ' <"/proc/${now[0]}/cmdline" | grep -q -- "--smoke-extra-arg"; then
    pass "the new instance got the same arguments"
  else
    failed "the new instance lost its arguments: $(tr '\0' ' ' <"/proc/${now[0]}/cmdline")"
  fi
  if wait_for_window "Tovrin" 30; then pass "the restarted instance shows its window"; else failed "the restarted instance has no window"; fi
else
  failed "instances after restart: ${now[*]:-none}"; cat "$ROOT/restart.err"
fi
for pid in "${now[@]}"; do kill "$pid" 2>/dev/null; wait_gone "$pid" 10; done

# --- 4. A start-up failure: a file where the data folder belongs.
use_home "$ROOT/home2"
mkdir -p "$XDG_CONFIG_HOME"
echo "not a folder" >"$XDG_CONFIG_HOME/com.kelmarcis.tovrin"
TOVRIN_SELFTEST_OUT= timeout 30 "$BIN" 2>"$ROOT/fail.err" >/dev/null
rc=$?
if [ "$rc" -eq 1 ] && grep -q '^Tovrin could not start: Could not create the application data directory: ' "$ROOT/fail.err"; then
  pass "a start-up failure exits 1 with its stderr line"
else
  failed "start-up failure: exit $rc"; cat "$ROOT/fail.err"
fi
"$BIN" 2>"$ROOT/fail2.err" >/dev/null &
FAILING=$!
STARTED+=("$FAILING")
if wait_for_window "Tovrin could not start" 30; then
  pass "the start-up failure shows the dialog"
else
  failed "no start-up failure dialog"; cat "$ROOT/fail2.err"
fi
kill "$FAILING" 2>/dev/null
wait "$FAILING" 2>/dev/null

echo "window smoke: $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
