#!/usr/bin/env bash
# A key held into a native dialog, in the real window (GTK + WebKitGTK) under Xvfb, with keys and
# clicks made through XTest and the server's own auto-repeat:
#  1. Return pressed on Settings › Data's "Back up now" and held while the save dialog opens and
#     1.5 s after, then released: the dialog stays open and no backup is written. One Return
#     pressed afresh in the dialog then saves the backup.
#  2. The dialog opened by a click answers a fresh Escape (nothing written) and a fresh Return
#     (the backup written) as before; that Return, held on, presses nothing after the dialog.
#  3. Return tapped on the editor's "Discard draft", its release landing in the question it opens,
#     which a click on "Cancel" closes: the next Return on "Discard draft" asks again.
#  4. Return held in the notes while "Issue & export" is clicked, the page held busy from just
#     before it asks for the save dialog until after the dialog is up, so that repeats the page
#     had are handed back to the toolkit with the dialog open: nothing is written.
#  5. With core key events (no XInput 2): 'a' pressed in the window and released while another
#     program has the keyboard, then "zab" typed in the backup's save dialog: "zab.zip" is saved.
# Usage: e2e/held-key-window.sh [path/to/tovrin] [path/to/tovrin-host]   (default: build/tovrin)
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(realpath "${1:-$HERE/../build/tovrin}")"
HOST="$(realpath "${2:-$(dirname "$BIN")/tovrin-host}")"

if [ -z "${TOVRIN_HELD_KEY_INNER:-}" ]; then
  for tool in xvfb-run Xvfb xwininfo xprop python3 curl jq; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "held key window test: SKIPPED ($tool is not installed)"
      exit 0
    fi
  done
  if ! python3 -c 'import ctypes.util, sys; sys.exit(not ctypes.util.find_library("Xtst"))'; then
    echo "held key window test: SKIPPED (libXtst is not installed)"
    exit 0
  fi
  [ -x "$BIN" ] || { echo "held key window test: $BIN does not exist (build it first)" >&2; exit 1; }
  [ -x "$HOST" ] || { echo "held key window test: $HOST does not exist (build it first)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" env TOVRIN_HELD_KEY_INNER=1 bash "$0" "$BIN" "$HOST"
fi

PASSED=0
FAILED=0
pass() { echo "PASS: $1"; PASSED=$((PASSED + 1)); }
failed() { echo "FAIL: $1"; FAILED=$((FAILED + 1)); }

ROOT="$(mktemp -d /tmp/tovrin-held-key.XXXXXX)"
APP=""
cleanup() {
  [ -n "$APP" ] && kill "$APP" 2>/dev/null && wait "$APP" 2>/dev/null
  rm -rf "$ROOT"
}
trap cleanup EXIT

export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS TOVRIN_SELFTEST_OUT TOVRIN_RESTART_DELAY_MS TOVRIN_TEST_SCRIPT
. "$HERE/support/onboarded-home.sh"
onboarded_home "$ROOT/home" "Lipi Studio" 29ABCDE1234F1ZW
mkdir -p "$ROOT/kept"
# One draft ready to issue, for the editor's rows.
"$HOST" --port 0 >"$ROOT/host.out" 2>"$ROOT/host.err" </dev/null &
HOST_PID=$!
for _ in $(seq 100); do grep -q '^listening' "$ROOT/host.out" 2>/dev/null && break; sleep 0.1; done
read -r _ base _ token <"$ROOT/host.out"
curl -sf -X POST -H "x-tovrin-token: $token" -H 'content-type: application/json' "${base}ipc/save_draft" --data '{"id": null, "payload": {
  "version": 1, "invoiceDate": "2026-04-10", "dueDate": "2026-04-25", "clientId": null, "clientName": "Bharat Traders",
  "clientAddress": "MG Road\nBengaluru", "clientGstin": "", "poNumber": "", "placeOfSupply": "29", "saveClient": false,
  "items": [{"description": "Design work", "mode": "fixed", "rate": 0, "unit": "unit", "quantity": 1, "amount": 1500, "sortOrder": 0, "hsnSac": "998314"}],
  "discount": 0, "taxRate": 18, "reverseCharge": false, "bankId": null, "signaturePath": null, "notes": ""}}' >/dev/null \
  || { echo "could not save the draft"; cat "$ROOT/host.err"; exit 1; }
kill "$HOST_PID" 2>/dev/null
wait "$HOST_PID" 2>/dev/null

keys() { python3 "$HERE/support/xkeys.py" "$@" || failed "xkeys $*"; }

# Whether a dialog window is shown (checked by XTest's waits through `sh -c`).
cat >"$ROOT/dialog-shown" <<'EOF'
for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
  xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
  xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && exit 0
done
exit 1
EOF
# Where the dialog is on the screen: "X Y WIDTH HEIGHT".
cat >"$ROOT/dialog-at" <<'EOF'
for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
  xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
  xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG || continue
  xwininfo -id "$id" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
  exit 0
done
exit 1
EOF
DIALOG_SHOWN="sh $ROOT/dialog-shown"
NO_DIALOG="! sh $ROOT/dialog-shown"
# The backups and PDFs written outside the data folders (the save dialog offers the working folder).
written() { find "$ROOT/home" -name "*.$1" -not -path '*/.config/*' -not -path '*/.local/*' | wc -l; }
backups() { written zip; }

# The page opens Settings › Data, focuses "Back up now" and then tells on its console where the
# button is and each time it is enabled or disabled, so that the test acts on a button that acts.
SCRIPT='const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const until = async (f) => { for (let i = 0; i < 600; i++) { const v = f(); if (v) return v; await sleep(100); } return null; };
const nav = await until(() => [...document.querySelectorAll("nav a")].find((e) => e.textContent.trim() === "Settings"));
if (!nav) return "no Settings link";
nav.click();
const tab = await until(() => [...document.querySelectorAll("[role=tab]")].find((e) => e.textContent.trim() === "Data"));
if (!tab) return "no Data tab";
tab.click();
const button = () => [...document.querySelectorAll("button")].find((e) => e.textContent.trim() === "Back up now");
const b = await until(button);
if (!b) return "no Back up now button";
b.focus();
const r = b.getBoundingClientRect();
console.log(`held-key: button at ${Math.round(r.x + r.width / 2)} ${Math.round(r.y + r.height / 2)}`);
const times = { enabled: 0, disabled: 0 };
let was = null;
for (let i = 0; i < 6000; i++) {
  const on = !(button()?.disabled ?? true);
  const state = on ? "enabled" : "disabled";
  if (on !== was) console.log(`held-key: ${state} ${++times[state]}`);
  was = on;
  await sleep(50);
}
return "done";'
cd "$ROOT/home" || exit 1
# Starts the window with page script $1 (and the environment after it), and waits until the
# page's console says $2.
start_app() {
  local script="$1" ready="$2"
  shift 2
  : >"$ROOT/app.out"
  env "$@" TOVRIN_STARTUP_TRACE=1 TOVRIN_TEST_SCRIPT="$script" timeout 600 "$BIN" >"$ROOT/app.out" 2>&1 &
  APP=$!
  if ! logged "$ready"; then
    failed "the page did not say \"$ready\""
    grep 'held-key\|test script' "$ROOT/app.out" | tail -3
    exit 1
  fi
  read -r wx wy < <(xwininfo -name Tovrin | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x, y}')
  center="$(xwininfo -name Tovrin | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print int(x + w / 2) ":" int(y + h / 2)}')"
}
stop_app() {
  kill "$APP" 2>/dev/null && wait "$APP" 2>/dev/null
  APP=""
}
# Waits until the page's console has said $1.
logged() {
  local i
  for ((i = 0; i < 900; i++)); do
    grep -qs "held-key: $1" "$ROOT/app.out" && return 0
    sleep 0.1
  done
  return 1
}
# Waits until the button has been enabled for the Nth time.
enabled() { logged "enabled $1\b"; }

start_app "$SCRIPT" "enabled 1"
read -r bx by < <(sed -n 's/.*held-key: button at \([0-9]*\) \([0-9]*\).*/\1 \2/p' "$ROOT/app.out" | head -1)

# --- 1. Return held from the page into the save dialog. Without a window manager the keyboard
# goes to the window under the pointer: the middle of the main window, where the dialog opens.
keys "move:$center" down:Return "until:$DIALOG_SHOWN" sleep:1.5 up:Return sleep:1
if sh "$ROOT/dialog-shown" && [ "$(backups)" -eq 0 ]; then
  pass "Return held into the save dialog answers nothing: the dialog waits and no backup is written"
else
  failed "Return held into the save dialog: dialog shown $(sh "$ROOT/dialog-shown" && echo yes || echo no), $(backups) backup(s) written"
fi
keys tap:Return "until:$NO_DIALOG"
for _ in $(seq 300); do [ "$(backups)" -ge 1 ] && break; sleep 0.1; done
if [ "$(backups)" -eq 1 ]; then pass "one Return pressed afresh in the dialog saves the backup"; else failed "a fresh Return in the dialog: $(backups) backup(s)"; fi
enabled 2 || failed "\"Back up now\" was not enabled again after the backup"

# --- 2. The dialog opened by a click answers a fresh Escape, then a fresh Return.
keys "click:$((wx + bx)):$((wy + by))" "until:$DIALOG_SHOWN" "move:$center" tap:Escape "until:$NO_DIALOG"
enabled 3 || failed "\"Back up now\" was not enabled again after the cancelled dialog"
if [ "$(backups)" -eq 1 ]; then pass "Escape in a dialog opened by a click cancels it"; else failed "Escape after a click: $(backups) backup(s)"; fi
# The next backup takes the same name within the minute: the first one goes aside, so that no
# overwrite question comes between.
find "$ROOT/home" -name '*.zip' -not -path '*/.config/*' -not -path '*/.local/*' -exec mv {} "$ROOT/kept/" \;
# Return is held there too: it answers the dialog once, and once it has closed its repeats
# press nothing on the page (which took the first of them as a fresh press).
keys "click:$((wx + bx)):$((wy + by))" "until:$DIALOG_SHOWN" "move:$center" down:Return "until:$NO_DIALOG" sleep:1.5 up:Return sleep:1
for _ in $(seq 300); do [ "$(backups)" -ge 1 ] && break; sleep 0.1; done
if [ "$(backups)" -eq 1 ]; then pass "Return in a dialog opened by a click saves the backup"; else failed "Return after a click: $(backups) backup(s)"; fi
enabled 4 || failed "\"Back up now\" was not enabled again after the second backup"
if ! sh "$ROOT/dialog-shown" && ! grep -q 'held-key: disabled 4' "$ROOT/app.out"; then
  pass "Return held on after it answered the dialog presses \"Back up now\" no more"
else
  failed "Return held on after it answered the dialog pressed \"Back up now\" again"
fi

stop_app

# The editor, with the draft resumed and "Discard draft" focused. Its request for the save dialog
# holds the page busy 1 s before and 1.5 s after it is sent: the keys the page gets meanwhile wait,
# and are handed back to the toolkit (those it does not use) with the dialog up.
EDITOR_SCRIPT='const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const until = async (f) => { for (let i = 0; i < 600; i++) { const v = f(); if (v) return v; await sleep(100); } return null; };
const named = (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent.trim() === text);
const nav = await until(() => named("nav a", "New invoice"));
if (!nav) return "no New invoice link";
nav.click();
const drafts = await until(() => [...document.querySelectorAll("button")].find((e) => /^Drafts \(\d+\)$/.test(e.textContent.trim())));
if (!drafts) return "no Drafts button";
drafts.click();
const resume = await until(() => named("button", "Resume"));
if (!resume) return "no Resume button";
resume.click();
const issue = await until(() => { const b = named("button", "Issue & export"); return b && !b.disabled && document.getElementById("notes") && b; });
if (!issue) return "the draft cannot be issued";
const busy = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
const pageFetch = window.fetch;
window.fetch = function (url, init) {
  if (!String(url).includes(encodeURIComponent("plugin:dialog|save"))) return pageFetch.call(this, url, init);
  busy(1000);
  const answer = pageFetch.call(this, url, init);
  busy(1500);
  return answer;
};
// F8 gives the notes the keyboard; once Return held there has typed ten blank lines, "Issue &
// export" is clicked.
const notes = document.getElementById("notes");
let repeats = 0;
notes.addEventListener("keydown", (e) => { if (e.key === "Enter" && e.repeat && ++repeats === 10) named("button", "Issue & export").click(); });
window.addEventListener("keydown", (e) => {
  if (e.key !== "F8") return;
  notes.focus({ preventScroll: true });
  console.log("held-key: notes focused");
}, true);
// "Discard draft" takes the keyboard once the closed list of drafts has given it back to its opener.
const settled = async () => {
  for (let i = 0; i < 100; i++) {
    const discard = named("button", "Discard draft");
    if (discard && document.activeElement !== discard) discard.focus();
    await sleep(1000);
    if (discard && document.activeElement === discard && !document.querySelector(".cds--modal.is-visible")) return true;
  }
  return false;
};
if (!(await settled())) return "Discard draft did not keep the keyboard";
console.log("held-key: editor ready");
return "done";'
start_app "$EDITOR_SCRIPT" "editor ready"

# --- 3. Return tapped on "Discard draft": its release lands in the question, which a click on
# "Cancel" closes (the right one of its two buttons, which share its bottom row).
keys "move:$center" down:Return "until:$DIALOG_SHOWN" up:Return sleep:0.5
read -r dx dy dw dh < <(sh "$ROOT/dialog-at")
keys "click:$((dx + dw * 3 / 4)):$((dy + dh - 18))" "until:$NO_DIALOG" "move:$center" sleep:0.5 tap:Return
asked=no
for _ in $(seq 50); do sh "$ROOT/dialog-shown" && { asked=yes; break; }; sleep 0.1; done
if [ "$asked" = yes ]; then
  pass "after a question closed by a click, the first Return on \"Discard draft\" asks again"
  keys "move:$center" tap:Escape "until:$NO_DIALOG"
else
  failed "after a question closed by a click, the first Return on \"Discard draft\" did nothing"
fi

# --- 4. Return held in the notes while "Issue & export" is clicked (by the page, at the tenth
# blank line: the notes are far below the button).
keys "move:$center" tap:F8
logged "notes focused" || failed "the notes did not take the keyboard"
keys "move:$center" down:Return "until:$DIALOG_SHOWN" sleep:2.5 up:Return sleep:1
if sh "$ROOT/dialog-shown" && [ "$(written pdf)" -eq 0 ]; then
  pass "Return held in the notes while \"Issue & export\" is clicked answers nothing in its save dialog"
else
  failed "Return held in the notes into the save dialog: dialog shown $(sh "$ROOT/dialog-shown" && echo yes || echo no), $(written pdf) PDF(s) written"
fi
keys "move:$center" tap:Escape "until:$NO_DIALOG" sleep:1
[ "$(written pdf)" -eq 0 ] || failed "Escape in the save dialog: $(written pdf) PDF(s) written"
stop_app

# --- 5. Core key events: 'a' released while another program has the keyboard is not down.
find "$ROOT/home" -name '*.zip' -not -path '*/.config/*' -not -path '*/.local/*' -exec mv {} "$ROOT/kept/" \;
start_app "$SCRIPT" "enabled 1" GDK_CORE_DEVICE_EVENTS=1
keys "move:$center" down:a sleep:0.2 focus:other up:a focus:pointer "click:$((wx + bx)):$((wy + by))" "until:$DIALOG_SHOWN" \
  "move:$center" sleep:0.5 tap:z tap:a tap:b sleep:0.3 tap:Return "until:$NO_DIALOG"
for _ in $(seq 300); do [ "$(backups)" -ge 1 ] && break; sleep 0.1; done
saved="$(find "$ROOT/home" -name '*.zip' -not -path '*/.config/*' -not -path '*/.local/*' -printf '%f ')"
if [ "$saved" = "zab.zip " ]; then
  pass "with core key events, \"zab\" typed in the save dialog after 'a' was released elsewhere saves zab.zip"
else
  failed "with core key events, \"zab\" typed after 'a' was released elsewhere saved: ${saved:-nothing}"
fi
stop_app

echo "held key window: $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
