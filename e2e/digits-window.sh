#!/usr/bin/env bash
# Numbers typed in India's scripts in the real window (GTK + WebKitGTK) under Xvfb: on the New
# invoice screen of a registered supplier, "१२००" (Devanagari) is entered as a line's amount and
# "১২" (Bengali) as the tax rate, through the page's text editing as a keyboard or an input method
# enters them. The fields keep the text, the line shows ₹1,200.00 and the total ₹1,344.00, and no
# field is marked. (A browser number input would drop such digits and report an empty field.)
# Usage: e2e/digits-window.sh [path/to/tovrin] [path/to/tovrin-host]   (default: build/tovrin)
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(realpath "${1:-$HERE/../build/tovrin}")"
HOST="$(realpath "${2:-$(dirname "$BIN")/tovrin-host}")"

for tool in xvfb-run Xvfb curl jq; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "digits window test: SKIPPED ($tool is not installed)"
    exit 0
  fi
done
[ -x "$BIN" ] || { echo "digits window test: $BIN does not exist (build it first)" >&2; exit 1; }
[ -x "$HOST" ] || { echo "digits window test: $HOST does not exist (build it first)" >&2; exit 1; }

ROOT="$(mktemp -d /tmp/tovrin-digits.XXXXXX)"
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

SCRIPT='const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
for (let i = 0; i < 600 && !document.getElementById("tax-rate"); i++) await sleep(100);
const enter = async (el, text) => { el.focus(); el.select(); document.execCommand("insertText", false, text); await sleep(300); };
const amount = document.querySelector("input[id$=\"-amount\"]");
const tax = document.getElementById("tax-rate");
if (!amount || !tax) return { missing: true };
await enter(amount, "१२००");
await enter(tax, "১২");
for (let i = 0; i < 50 && !document.body.innerText.includes("₹1,344.00"); i++) await sleep(100);
return {
  amount: amount.value,
  tax: tax.value,
  line: document.querySelector("[aria-label=\"Line 1 amount\"]")?.textContent ?? "",
  total: document.body.innerText.includes("₹1,344.00"),
  marked: [...document.querySelectorAll("[aria-invalid=\"true\"]")].map((e) => e.id),
};'
TOVRIN_TEST_SCRIPT="$SCRIPT" timeout 180 xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$BIN" >/dev/null 2>"$ROOT/app.err" &
APP=$!
for _ in $(seq 1200); do grep -q 'test script' "$ROOT/app.err" 2>/dev/null && break; sleep 0.1; done
result="$(sed -n 's/^test script result: //p' "$ROOT/app.err" | head -1)"
expected='{"amount":"१२००","tax":"১২","line":"₹1,200.00","total":true,"marked":[]}'
if [ -n "$result" ] && [ "$(jq -cS . <<<"$result")" = "$(jq -cS . <<<"$expected")" ]; then
  echo "PASS: India's digits typed in the window are read as typed ($result)"
  exit 0
fi
echo "FAIL: India's digits typed in the window: got ${result:-no answer}, expected $expected"
grep -v '^test script result' "$ROOT/app.err" | tail -5
exit 1
