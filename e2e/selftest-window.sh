#!/usr/bin/env bash
# The unattended self-test of the real window under Xvfb, on a throwaway HOME: the program runs
# its diagnostics and end-to-end steps and must exit 0 with a report saying "ok": true. The PDFs
# it exported are then checked with the standard tools: qpdf --check passes, pdfinfo gives every
# page the size of an A4 page (the flattened file as many pages as the searchable one), page 1
# rasterised at a low resolution is not blank, pdffonts lists embedded subsets only, pdftotext finds
# the invoice number, the GSTIN and the total (and no text in the flattened file).
# Usage: e2e/selftest-window.sh [path/to/tovrin] [path/to/tovrin-host]
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(realpath "${1:-$HERE/../build/tovrin}")"
HOST="$(realpath "${2:-$(dirname "$BIN")/tovrin-host}")"
OUTER_TIMEOUT="${TOVRIN_SELFTEST_TIMEOUT:-300}"

for tool in xvfb-run Xvfb qpdf pdffonts pdftotext pdfinfo pdftoppm python3 jq curl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "window self-test: SKIPPED ($tool is not installed)"
    exit 0
  fi
done
[ -x "$BIN" ] || { echo "window self-test: $BIN does not exist (build it first)" >&2; exit 1; }
[ -x "$HOST" ] || { echo "window self-test: $HOST does not exist (build it first)" >&2; exit 1; }

ROOT="$(mktemp -d /tmp/tovrin-selftest.XXXXXX)"
HOST_PID=""
cleanup() {
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
  rm -rf "$ROOT"
}
trap cleanup EXIT

export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS TOVRIN_TEST_SCRIPT TOVRIN_RESTART_DELAY_MS

PASSED=0
FAILED=0
pass() { echo "PASS: $1"; PASSED=$((PASSED + 1)); }
failed() { echo "FAIL: $1"; FAILED=$((FAILED + 1)); }

# A registered supplier with a GSTIN, so that the exported invoices carry one, set through the
# headless host on the same data folder before the window starts.
GSTIN="29ABCDE1234F1ZW"
. "$HERE/support/onboarded-home.sh"
onboarded_home "$ROOT/home" "Self-test Studio" "$GSTIN"

REPORT="$ROOT/out/report.json"
start=$(date +%s)
TOVRIN_SELFTEST_OUT="$REPORT" timeout "$OUTER_TIMEOUT" \
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$BIN" >"$ROOT/app.out" 2>"$ROOT/app.err"
rc=$?
took=$(($(date +%s) - start))
if [ "$rc" -eq 0 ]; then pass "the self-test exits 0 (${took} s)"; else failed "the self-test exited $rc after ${took} s"; cat "$ROOT/app.err"; fi
if [ -f "$REPORT" ] && [ "$(jq -r .ok "$REPORT")" = "true" ]; then
  pass "the report says ok (render mode $(jq -r .renderMode "$REPORT"))"
else
  failed "the report does not say ok"
  [ -f "$REPORT" ] && jq -r '.error // empty, (.steps[] | select(.ok | not) | "  \(.name): \(.detail)")' "$REPORT"
fi
if [ -f "$REPORT" ]; then
  # The stall is judged against the idle page's own frame gap measured in the same run; both show here.
  jq -r '.diagnostics.sections[]?.checks[]? | select(.label == "Longest main-thread stall" or .label == "Assemble the image-only PDF" or (.label | startswith("Flatten"))) | "  \(.label): \(.detail | split("\n") | last)"' "$REPORT"
  [ "$(jq -r .renderMode "$REPORT")" = "worker" ] && pass "the window rendered in the worker" || failed "render mode is $(jq -r .renderMode "$REPORT")"
fi

# Page sizes as pdfinfo prints them, one line per page ("595.28 x 841.89").
page_sizes() { pdfinfo -f 1 -l 9999 "$1" 2>/dev/null | sed -n 's/^Page *[0-9]* size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p'; }
# The share of pixels (in thousandths) darker than near-white on page 1 drawn in grey at 20 DPI.
ink_permille() {
  pdftoppm -gray -r 20 -f 1 -l 1 -singlefile "$1" "$ROOT/ink" 2>/dev/null || { echo 0; return; }
  python3 - "$ROOT/ink.pgm" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read()
head = re.match(rb'P5\s+(\d+)\s+(\d+)\s+(\d+)\s', data)
pixels = data[head.end():] if head else b''
print(sum(1 for v in pixels if v < 250) * 1000 // max(1, len(pixels)))
PY
}
SEARCHABLE_SIZES="$(page_sizes "$ROOT/out/e2e-searchable.pdf" 2>/dev/null)"

NUMBER="$(jq -r '.steps[] | select(.name == "e2e: issue and archive") | .detail | split(" (")[0]' "$REPORT" 2>/dev/null)"
TOTAL="$(jq -r '.steps[] | select(.name == "e2e: issue and archive") | .detail | capture("total \u20b9?(?<t>[0-9]+(,[0-9]+)*\\.[0-9]{2})").t' "$REPORT" 2>/dev/null)"
[ -n "$NUMBER" ] && [ -n "$TOTAL" ] || failed "the report names no invoice number and total (\"$NUMBER\", \"$TOTAL\")"
for name in e2e-searchable e2e-rerender e2e-second e2e-flattened; do
  pdf="$ROOT/out/$name.pdf"
  [ -f "$pdf" ] || { failed "$name.pdf was not exported"; continue; }
  qpdf --check "$pdf" >/dev/null 2>&1 && pass "$name.pdf passes qpdf --check" || failed "$name.pdf fails qpdf --check"
  sizes="$(page_sizes "$pdf")"
  if [ -n "$sizes" ] && ! grep -qv '^595.28 x 841.89$' <<<"$sizes"; then
    pass "$name.pdf has $(wc -l <<<"$sizes") A4 page(s)"
  else
    failed "$name.pdf page sizes: $(tr '\n' ' ' <<<"$sizes")"
  fi
  ink="$(ink_permille "$pdf")"
  [ "$ink" -ge 3 ] && pass "$name.pdf page 1 shows the invoice (${ink}‰ of pixels inked)" || failed "$name.pdf page 1 is blank (${ink}‰ of pixels inked)"
  if [ "$name" = e2e-flattened ]; then
    [ "$sizes" = "$SEARCHABLE_SIZES" ] && pass "e2e-flattened.pdf has the pages of the searchable original" \
      || failed "e2e-flattened.pdf pages ($(tr '\n' ' ' <<<"$sizes")) differ from the searchable original ($(tr '\n' ' ' <<<"$SEARCHABLE_SIZES"))"
    [ -z "$(pdftotext "$pdf" - 2>/dev/null | tr -d '[:space:]')" ] && pass "e2e-flattened.pdf has no extractable text" || failed "e2e-flattened.pdf still has text"
    continue
  fi
  fonts="$(pdffonts "$pdf" 2>/dev/null | tail -n +3)"
  if [ -n "$fonts" ] && awk '{ if ($(NF-4) != "yes" || $(NF-3) != "yes") bad = 1 } END { exit bad }' <<<"$fonts" && grep -q '+' <<<"$fonts"; then
    pass "$name.pdf embeds subset fonts only"
  else
    failed "$name.pdf fonts: $fonts"
  fi
  text="$(pdftotext "$pdf" - 2>/dev/null)"
  if [ "$name" != e2e-second ]; then
    for want in "$NUMBER" "$GSTIN" "$TOTAL"; do
      grep -qF -- "$want" <<<"$text" && pass "$name.pdf shows $want" || failed "$name.pdf lacks \"$want\""
    done
  else
    grep -qF -- "$GSTIN" <<<"$text" && pass "$name.pdf shows $GSTIN" || failed "$name.pdf lacks \"$GSTIN\""
  fi
done

echo "window self-test: $PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
