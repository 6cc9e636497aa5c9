# Sourced by the window scripts: a fresh data folder under $1 whose supplier ($2) finished the
# setup, registered with GSTIN $3, made through the headless host $HOST before the window starts.
# Exports HOME and the XDG folders for the window; needs $ROOT and sets HOST_PID while the host runs.
onboarded_home() {
  export HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share"
  export XDG_CACHE_HOME="$1/.cache" XDG_RUNTIME_DIR="$1/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  "$HOST" --port 0 >"$ROOT/host.out" 2>"$ROOT/host.err" </dev/null &
  HOST_PID=$!
  for _ in $(seq 100); do grep -q '^listening' "$ROOT/host.out" 2>/dev/null && break; sleep 0.1; done
  local base token settings
  read -r _ base _ token <"$ROOT/host.out"
  ipc() { curl -sf -X POST -H "x-tovrin-token: $token" -H 'content-type: application/json' --data "$2" "${base}ipc/$1"; }
  settings="$(ipc get_settings '{}')"
  ipc save_settings "$(jq -c --arg n "$2" --arg g "$3" '{settings: (. + {vendorName: $n, vendorGstin: $g, vendorStateCode: "29", gstRegistration: "regular", defaultTaxType: "cgst_sgst", defaultTaxRate: 18, onboarded: true})}' <<<"$settings")" >/dev/null \
    || { echo "could not prepare the settings"; cat "$ROOT/host.err"; exit 1; }
  kill "$HOST_PID" 2>/dev/null
  wait "$HOST_PID" 2>/dev/null
  HOST_PID=""
}
