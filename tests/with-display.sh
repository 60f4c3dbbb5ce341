#!/usr/bin/env bash
# Runs a command with an X display of its own: a fresh Xvfb server (1280 x 1024,
# 24 bits) that picks a free display number itself (-displayfd) and reports it
# once it accepts clients. Parallel tests never race for a number or an
# authority file, as they do with xvfb-run -a.
set -uo pipefail

dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# The server writes the number when it is ready; a loaded machine may take a while,
# so the bound is minutes (as the tests' own waits, tests/wait-until.h).
for _ in $(seq 3600); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if ! [ -s "$dir/display" ]; then
  echo "with-display.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi

DISPLAY=":$(head -n 1 "$dir/display")" "$@"
