#!/usr/bin/env bash
# Two starts of the real window on one data folder under Xvfb, with environments that differ as
# they do under su, cron or an ssh session: the first with its own XDG_RUNTIME_DIR, later ones
# with another or none. Every later start must hand over to the first and exit 0 without
# opening the database or changing anything in the data folders, and one window stays.
# Then a table of the ways around the guard and of the waits when it cannot answer: every later
# start on the same data (shared through either data folder) hands over or is refused, within
# 5 s, and never opens a second window beside the first.
# Usage: e2e/instance-window.sh [path/to/tovrin] [path/to/tovrin-host]   (default: build/tovrin)
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(realpath "${1:-$HERE/../build/tovrin}")"
HOST="$(realpath "${2:-$(dirname "$BIN")/tovrin-host}")"

if [ -z "${TOVRIN_INSTANCE_INNER:-}" ]; then
  for tool in xvfb-run Xvfb xwininfo strace flock python3 curl; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "instance window test: SKIPPED ($tool is not installed)"
      exit 0
    fi
  done
  [ -x "$BIN" ] || { echo "instance window test: $BIN does not exist (build it first)" >&2; exit 1; }
  [ -x "$HOST" ] || { echo "instance window test: $HOST does not exist (build it first)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" env TOVRIN_INSTANCE_INNER=1 bash "$0" "$BIN" "$HOST"
fi

PASSED=0
FAILED=0
pass() { echo "PASS: $1"; PASSED=$((PASSED + 1)); }
failed() { echo "FAIL: $1"; FAILED=$((FAILED + 1)); }

ROOT="$(mktemp -d /tmp/tovrin-instance.XXXXXX)"
FIRST=""
cleanup() {
  [ -n "$FIRST" ] && kill "$FIRST" 2>/dev/null && wait "$FIRST" 2>/dev/null
  for pid in $(jobs -p); do kill -9 "$pid" 2>/dev/null; done
  chattr -i "$ROOT"/case*/.config/com.kelmarcis.tovrin 2>/dev/null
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
dialog() { xwininfo -root -tree 2>/dev/null | grep -q '"Tovrin could not start"'; }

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
  changes="$(grep -E 'O_CREAT|O_WRONLY|O_RDWR|mkdir|unlink|rename|creat\(' "$ROOT/second.trace" | grep -F -e "$DATA" -e "$LOCAL" | grep -v 'instance\.lock", O_RDWR|O_CREAT' || true)"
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

# Later starts beside the first: with a restart delay that is not a restart, and from another
# configuration folder that shares the local data folder (also through a relative
# XDG_CONFIG_HOME, which does not count).
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
# later_start LABEL WANT_RC [VAR=VALUE...]: a later start (with the arguments LATER_ARGS) must
# end with WANT_RC within 5 s.
LATER_ARGS=()
later_start() {
  local label="$1" want="$2" start rc took
  shift 2
  start=$(date +%s%N)
  timeout 8 env "$@" "$BIN" "${LATER_ARGS[@]}" >/dev/null 2>"$ROOT/later.err"
  rc=$?
  took=$(ms_since "$start")
  if [ "$rc" -eq "$want" ] && [ "$took" -lt 5000 ]; then
    pass "$label: exits $rc after ${took} ms"
  else
    failed "$label: exited $rc after ${took} ms (want $want within 5 s)"; head -3 "$ROOT/later.err"
  fi
}
one_window() {
  if [ "$(windows)" -eq 1 ]; then pass "$1: one window"; else failed "$1: $(windows) windows"; fi
}
# refused_with_dialog LABEL TEXT [VAR=VALUE...]: a start from a launcher (no terminal) must show
# "Tovrin could not start" within 5 s, say TEXT on standard error and open no window.
refused_with_dialog() {
  local label="$1" text="$2" start pid shown=""
  shift 2
  start=$(date +%s%N)
  env "$@" "$BIN" </dev/null >/dev/null 2>"$ROOT/later.err" &
  pid=$!
  for ((i = 0; i < 50; i++)); do
    dialog && { shown=1; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$shown" ] && grep -qF -- "Tovrin could not start: $text" "$ROOT/later.err" && [ "$(windows)" -eq 0 ]; then
    pass "$label: \"Tovrin could not start\" after $(ms_since "$start") ms"
  else
    failed "$label: dialog ${shown:-not shown}, $(windows) windows after $(ms_since "$start") ms: $(head -2 "$ROOT/later.err")"
  fi
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  for ((i = 0; i < 50; i++)); do dialog || break; sleep 0.1; done
}
for delay in 0 abc " 250 " 1500; do
  later_start "TOVRIN_RESTART_DELAY_MS=\"$delay\" beside a running instance: the later start hands over" 0 TOVRIN_RESTART_DELAY_MS="$delay"
done
mkdir -p "$ROOT/other/.config"
later_start "own XDG_CONFIG_HOME, shared XDG_DATA_HOME: the later start hands over" 0 XDG_CONFIG_HOME="$ROOT/other/.config"
(cd "$ROOT" && later_start "relative XDG_CONFIG_HOME under another HOME, shared XDG_DATA_HOME: the later start hands over" 0 \
  HOME="$ROOT/other" XDG_CONFIG_HOME="home/.config")
# A file manager's long command line: more than the window reads of it, handed over all the same.
mapfile -t LATER_ARGS < <(printf '%099d\n' $(seq 700))
later_start "70 KB of arguments: the later start hands over" 0
LATER_ARGS=()
one_window "after starts sharing one data folder"

# Lines on the hand-over socket that are no hand-over are dropped without an answer.
SOCKET="$(head -1 "$DATA/instance.lock")"
hand_over_answers() {
  python3 - "$SOCKET" "$1" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(1.5)
s.connect(sys.argv[1])
s.sendall(bytes.fromhex(sys.argv[2]))
try:
    print(s.recv(16).decode('latin-1').strip() or 'closed')
except socket.timeout:
    print('silent')
PY
}
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
while IFS='|' read -r label bytes; do
  answer="$(hand_over_answers "$bytes" 2>&1)"
  if [ "$answer" = closed ] || [ "$answer" = silent ]; then pass "hand-over line $label: dropped ($answer)"; else failed "hand-over line $label: answered \"$answer\""; fi
done <<LINES
with a NUL byte|7b00$(hex '"args":[],"cwd":"/"}')0a
of invalid UTF-8|$(hex '{"args":[],"cwd":"/')ff$(hex '"}')0a
that is empty|0a
that is not JSON|$(hex 'raise')0a
without args|$(hex '{"cwd":"/"}')0a
without cwd|$(hex '{"args":[]}')0a
with args that are no list|$(hex '{"args":"x","cwd":"/"}')0a
LINES
answer="$(hand_over_answers "$(hex '{"args":["--x"],"cwd":"/"}')0a")"
[ "$answer" = ok ] && pass "a well-formed hand-over line is answered" || failed "a well-formed hand-over line got \"$answer\""

# The test host never runs beside a window.
start=$(date +%s%N)
timeout 8 "$HOST" --port 0 >"$ROOT/host.out" 2>"$ROOT/host.err" </dev/null
rc=$?
if [ "$rc" -eq 1 ] && grep -q 'another Tovrin program is using the data' "$ROOT/host.err"; then
  pass "tovrin-host on the data of a running window: refused after $(ms_since "$start") ms"
else
  failed "tovrin-host beside a window exited $rc: $(head -2 "$ROOT/host.err")"
fi
one_window "after a host tried the same data"

kill "$FIRST" 2>/dev/null; wait "$FIRST" 2>/dev/null; FIRST=""

# Cases on a fresh data folder each, laid out before the first start.
CASE=0
# first_start [VAR=VALUE...]: starts the first instance of the case and waits for its window.
# Starts the first instance in the background (FIRST). A start the X server turned away (Xvfb on a
# loaded machine now and then refuses a connection) says so at once and is made again, once: the
# cases are about what the program does with the display it gets.
start_first() {
  local tries
  for tries in 1 2; do
    env "$@" "$BIN" >/dev/null 2>"$ROOT/case-$CASE.err" &
    FIRST=$!
    for ((i = 0; i < 20; i++)); do
      grep -q 'cannot open the display' "$ROOT/case-$CASE.err" 2>/dev/null && break
      kill -0 "$FIRST" 2>/dev/null || break
      { [ "$(windows)" -ge 1 ] || dialog; } && return 0
      sleep 0.1
    done
    grep -q 'cannot open the display' "$ROOT/case-$CASE.err" 2>/dev/null || return 0
    wait "$FIRST" 2>/dev/null
    echo "note: case $CASE: the X server refused the first start's connection (try $tries)"
  done
}
first_start() {
  start_first "$@"
  for ((i = 0; i < 300; i++)); do
    [ "$(windows)" -ge 1 ] && return 0
    kill -0 "$FIRST" 2>/dev/null || break
    sleep 0.1
  done
  failed "case $CASE: the first instance did not show its window"; head -5 "$ROOT/case-$CASE.err"
  return 1
}
end_first() {
  [ -n "$FIRST" ] && kill "$FIRST" 2>/dev/null && wait "$FIRST" 2>/dev/null
  FIRST=""
  for ((i = 0; i < 50; i++)); do [ "$(windows)" -eq 0 ] && break; sleep 0.1; done
}
new_case() {
  CASE=$((CASE + 1))
  CASE_HOME="$ROOT/case$CASE${1:-}"
  CASE_DATA="$CASE_HOME/.config/com.kelmarcis.tovrin"
  CASE_LOCAL="$CASE_HOME/.local/share/com.kelmarcis.tovrin"
  CASE_ENV=(HOME="$CASE_HOME" XDG_CONFIG_HOME="$CASE_HOME/.config" XDG_DATA_HOME="$CASE_HOME/.local/share" XDG_RUNTIME_DIR="$ROOT/run-a")
  mkdir -p "$CASE_DATA" "$CASE_LOCAL"
}
wait_listening() {
  for ((i = 0; i < 100; i++)); do grep -q '^listening' "$ROOT/host.out" 2>/dev/null && return 0; sleep 0.1; done
  failed "the host did not start: $(head -2 "$ROOT/host.err")"
  return 1
}

# A lock that cannot be written (a folder of that name): the guard holds all the same.
new_case
mkdir "$CASE_DATA/instance.lock"
if first_start "${CASE_ENV[@]}"; then
  later_start "instance.lock is a folder: the later start hands over" 0 "${CASE_ENV[@]}"
  one_window "instance.lock is a folder"
fi
end_first

# A lock that cannot be opened at all: the start is refused rather than run unguarded.
new_case
ln -s instance.lock "$CASE_DATA/instance.lock"
later_start "instance.lock cannot be opened: the start is refused" 1 "${CASE_ENV[@]}" TOVRIN_SELFTEST_OUT=
grep -q 'Could not open the single-instance lock' "$ROOT/later.err" && pass "the refusal names the lock" \
  || failed "the refusal says: $(head -2 "$ROOT/later.err")"
[ "$(windows)" -eq 0 ] && pass "instance.lock cannot be opened: no window" || failed "instance.lock cannot be opened: $(windows) windows"

# The socket cannot be bound in the data folder (something else of that name), or neither the
# data folder nor the runtime folder has room for its path: the holder listens elsewhere.
new_case
mkdir -p "$CASE_DATA/instance.sock/x"
if first_start "${CASE_ENV[@]}"; then
  later_start "instance.sock is taken: the later start hands over" 0 "${CASE_ENV[@]}"
  one_window "instance.sock is taken"
fi
end_first
LONG_RUN="$ROOT/$(printf 'r%.0s' {1..110})"
mkdir -p "$LONG_RUN" && chmod 700 "$LONG_RUN"
new_case "-$(printf 'h%.0s' {1..110})"
CASE_ENV+=(XDG_RUNTIME_DIR="$LONG_RUN")
if first_start "${CASE_ENV[@]}"; then
  later_start "long data and runtime folders: the later start hands over" 0 "${CASE_ENV[@]}"
  one_window "long data and runtime folders"
  # Killed, it leaves its private socket folder behind; the next start removes it.
  left="$(dirname "$(head -1 "$CASE_DATA/instance.lock")")"
  kill -9 "$FIRST"; wait "$FIRST" 2>/dev/null; FIRST=""
  end_first
  if [ ! -d "$left" ]; then
    failed "the killed instance left no private socket folder ($left)"
  elif first_start "${CASE_ENV[@]}"; then
    [ -d "$left" ] && failed "the next start left the killed instance's socket folder $left" \
      || pass "the next start removed the killed instance's socket folder"
  fi
fi
end_first

# The first start shows "Tovrin could not start" (a database it cannot open): later starts still
# end at once.
new_case
echo "not a database" >"$CASE_DATA/tovrin.db"
start_first "${CASE_ENV[@]}"
for ((i = 0; i < 300; i++)); do dialog && break; sleep 0.1; done
if dialog; then
  later_start "while the first shows \"Tovrin could not start\": the later start hands over" 0 "${CASE_ENV[@]}"
else
  failed "the first start showed no \"Tovrin could not start\" dialog"; head -3 "$ROOT/case-$CASE.err"
fi
end_first

# The guard is held by a process that does not answer (a host, or a lock whose socket is gone):
# a window start ends within seconds and says what to do.
new_case
env "${CASE_ENV[@]}" "$HOST" --port 0 >"$ROOT/host.out" 2>"$ROOT/host.err" </dev/null &
HOST_PID=$!
if wait_listening; then
  later_start "a window on the data of a running tovrin-host: refused" 1 "${CASE_ENV[@]}" TOVRIN_SELFTEST_OUT=
  grep -q 'does not answer' "$ROOT/later.err" && pass "the refusal says what to do" || failed "the refusal says: $(head -2 "$ROOT/later.err")"
fi
kill "$HOST_PID" 2>/dev/null; wait "$HOST_PID" 2>/dev/null
for record in "" "$ROOT/gone/instance.sock"; do
  new_case
  [ -n "$record" ] && echo "$record" >"$CASE_DATA/instance.lock"
  flock "$CASE_DATA/instance.lock" sleep 30 &
  HOLDER=$!
  sleep 0.3
  later_start "the guard is held and the lock names ${record:-no socket}: refused" 1 "${CASE_ENV[@]}" TOVRIN_SELFTEST_OUT=
  kill "$HOLDER" 2>/dev/null; wait "$HOLDER" 2>/dev/null
done
[ "$(windows)" -eq 0 ] && pass "no window opened beside a holder that does not answer" || failed "$(windows) windows beside a holder that does not answer"
# Started from the desktop's menu, nobody reads standard error: the refusal is shown, naming the
# folder that is shared.
new_case
flock "$CASE_LOCAL/instance.lock" sleep 30 &
HOLDER=$!
sleep 0.3
refused_with_dialog "a start from a launcher while only the local data folder is held" \
  "another Tovrin program is using the data in $CASE_LOCAL but does not answer" "${CASE_ENV[@]}"
kill "$HOLDER" 2>/dev/null; wait "$HOLDER" 2>/dev/null

# XDG_DATA_HOME leads into XDG_CONFIG_HOME, on the first start (no folder exists yet): the guard
# meets its own lock under two names as one, and the start-up sequence says what is wrong.
new_case
rm -rf "$CASE_HOME" && mkdir -p "$CASE_HOME/.local" && ln -s "$CASE_HOME/.config" "$CASE_HOME/.local/share"
refused_with_dialog "XDG_DATA_HOME is a link to XDG_CONFIG_HOME, first start" \
  "Could not resolve the local data directory: it would be the same folder as the application data directory" "${CASE_ENV[@]}"

# The guard removes no socket but its own, whatever a lock file names.
new_case
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(); time.sleep(60)' "$ROOT/foreign.sock" &
FOREIGN=$!
for ((i = 0; i < 50; i++)); do [ -S "$ROOT/foreign.sock" ] && break; sleep 0.1; done
echo "$ROOT/foreign.sock" >"$CASE_DATA/instance.lock"
if first_start "${CASE_ENV[@]}"; then
  [ -S "$ROOT/foreign.sock" ] && pass "a lock naming another program's socket: the socket is left alone" \
    || failed "a lock naming another program's socket: the socket was removed"
fi
end_first
kill "$FOREIGN" 2>/dev/null; wait "$FOREIGN" 2>/dev/null

# A lock that is a symbolic link is never written through: the start is refused and the file it
# names keeps its content.
new_case
printf 'notes that are not Tovrin%.0s\n' {1..200} >"$ROOT/notes.txt"
head -c 4096 /dev/urandom >"$CASE_DATA/tovrin.db"
for target in "$ROOT/notes.txt" "$CASE_DATA/tovrin.db"; do
  rm -f "$CASE_DATA/instance.lock" && ln -s "$target" "$CASE_DATA/instance.lock"
  before="$(sha256sum <"$target")"
  later_start "instance.lock is a link to ${target##*/}: the start is refused" 1 "${CASE_ENV[@]}" TOVRIN_SELFTEST_OUT=
  if grep -q 'Tovrin could not start: .*instance.lock: it is a symbolic link' "$ROOT/later.err" && [ "$(sha256sum <"$target")" = "$before" ]; then
    pass "instance.lock is a link to ${target##*/}: it is named, ${target##*/} is unchanged"
  else
    failed "instance.lock is a link to ${target##*/}: $(head -1 "$ROOT/later.err"); $(stat -c %s "$target") bytes"
  fi
done

# A data folder that cannot be written (no lock yet) is named as the cause.
new_case
if [ "$(id -u)" -eq 0 ]; then chattr +i "$CASE_DATA" 2>/dev/null; else chmod a-w "$CASE_DATA"; fi
if touch "$CASE_DATA/probe" 2>/dev/null; then
  rm -f "$CASE_DATA/probe"
  echo "SKIP: a data folder that cannot be written (it cannot be made so here)"
else
  later_start "a data folder that cannot be written: the start is refused" 1 "${CASE_ENV[@]}" TOVRIN_SELFTEST_OUT=
  if grep -qF "Could not create the single-instance lock $CASE_DATA/instance.lock: " "$ROOT/later.err" \
    && grep -qF "Make $CASE_DATA a folder that you can write to" "$ROOT/later.err" && ! grep -q 'No such file' "$ROOT/later.err"; then
    pass "a data folder that cannot be written: the folder is named"
  else
    failed "a data folder that cannot be written: $(head -1 "$ROOT/later.err")"
  fi
fi
chattr -i "$CASE_DATA" 2>/dev/null; chmod u+w "$CASE_DATA"

# Backups and exports never replace the guard's files.
new_case
env "${CASE_ENV[@]}" "$HOST" --port 0 >"$ROOT/host.out" 2>"$ROOT/host.err" </dev/null &
HOST_PID=$!
if wait_listening; then
  read -r _ base _ token <"$ROOT/host.out"
  for target in "$CASE_DATA/instance.lock" "$CASE_DATA/instance.sock" "$CASE_LOCAL/instance.lock"; do
    name="${target#"$CASE_HOME"/}"
    before="$(stat -c %i "$target" 2>/dev/null)"
    said="$(curl -s -X POST -H "x-tovrin-token: $token" -H 'content-type: application/json' \
      --data "{\"dest\":\"$target\"}" "${base}ipc/create_backup")"
    grep -q 'which Tovrin itself uses' <<<"$said" && pass "a backup onto $name is refused" || failed "a backup onto $name: $said"
    said="$(curl -s -X POST -H "x-tovrin-token: $token" -H 'content-type: application/octet-stream' \
      -H "x-path: $(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$target")" \
      --data-binary x "${base}ipc/write_export_file")"
    grep -q 'which Tovrin itself uses' <<<"$said" && pass "an export onto $name is refused" || failed "an export onto $name: $said"
    [ "$(stat -c %i "$target" 2>/dev/null)" = "$before" ] || failed "$name was replaced"
  done
fi
kill "$HOST_PID" 2>/dev/null; wait "$HOST_PID" 2>/dev/null

echo "instance window test: $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
