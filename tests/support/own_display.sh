#!/usr/bin/env bash
# Runs one display test on an X server of its own: a private Xvfb on a free
# display number (Xvfb picks it and writes it to the pipe we give it), so
# display tests running side by side never see each other's windows, focus
# or pointer. The server ends with the test.
set -uo pipefail

if ! command -v Xvfb >/dev/null; then
  exec "$@"  # no Xvfb here: use whatever display the caller has
fi

fifo_dir=$(mktemp -d)
fifo="$fifo_dir/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb=$!
number=""
read -r -t 20 number <"$fifo" || true
rm -rf "$fifo_dir"
if [ -z "$number" ]; then
  echo "own_display: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi

stop_server() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}
trap stop_server EXIT
trap 'exit 130' INT TERM

DISPLAY=":$number" "$@"
exit $?
