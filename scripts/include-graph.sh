#!/usr/bin/env bash
# The include graph between the top-level folders of src/: one "from -> to" line per edge, then
# the edges that point upward (against the layers in src/README.md) and any cycle.
# Usage: scripts/include-graph.sh [--files]   (--files: also list the including files of each bad edge)
set -euo pipefail
cd "$(dirname "$0")/../src"

# Lowest first; a folder may include its own layer or a lower one.
layers=(
  "util"
  "db"
  "gst fonts assets"
  "logo"
  "store invoicing archive backup files"
  "erpnext"
  "commands"
  "app"
  "shell host"
)
declare -A rank
for i in "${!layers[@]}"; do for f in ${layers[$i]}; do rank[$f]=$i; done; done

edges=$(grep -rHoE '^#include "[a-z_]+/' --include='*.cpp' --include='*.hpp' . |
  sed -E 's#^\./([a-z_]+)/[^:]*:\#include "([a-z_]+)/#\1 \2#' | awk '$1 != $2' | sort | uniq -c |
  awk '{print $2, $3, $1}')

echo "# folder -> folder (includes)"
echo "$edges" | awk '{printf "%-10s -> %-10s (%s)\n", $1, $2, $3}'

bad=0
echo "# upward or unknown edges"
while read -r from to n; do
  [ -z "$from" ] && continue
  if [ -z "${rank[$from]:-}" ] || [ -z "${rank[$to]:-}" ] || [ "${rank[$from]}" -lt "${rank[$to]}" ]; then
    echo "UP  $from -> $to ($n)"
    bad=1
    if [ "${1:-}" = "--files" ]; then
      grep -rlE "^#include \"$to/" "$from" --include='*.cpp' --include='*.hpp' | sed 's/^/      /'
    fi
  fi
done <<< "$edges"

echo "# cycles"
if echo "$edges" | awk '{print $1, $2}' | tsort > /dev/null 2> /tmp/include-graph-cycles.$$; then
  echo "none"
else
  cat /tmp/include-graph-cycles.$$; bad=1
fi
rm -f /tmp/include-graph-cycles.$$
[ "$bad" -eq 0 ] && echo "OK: no upward edge, no cycle"
exit "$bad"
