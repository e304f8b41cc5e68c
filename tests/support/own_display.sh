#!/usr/bin/env bash
# Runs one display test on an X server of its own: a private Xvfb on a free
# display number (Xvfb picks it and writes it to the pipe we give it), so
# display tests running side by side never see each other's windows, focus
# or pointer. The server ends with the test.
#
# With --each first, every test of the program runs in a process of its
# own, as the application runs in production: one application a process.
# A test that starts the whole application then never meets what an earlier
# application in the same process left behind.
set -uo pipefail

each=0
if [ "${1:-}" = "--each" ]; then
  each=1
  shift
fi

run_tests() {
  if [ "$each" = 0 ]; then
    "$@"
    return $?
  fi
  local listing suite="" name status=0 ran=0
  listing=$("$@" --gtest_list_tests) || return 1
  while IFS= read -r line; do
    line=${line%%#*}
    if [[ "$line" =~ ^[^[:space:]] ]]; then
      suite=${line%%[[:space:]]*}
    else
      name=$(echo "$line" | tr -d '[:space:]')
      [ -z "$name" ] && continue
      ran=1
      "$@" --gtest_filter="$suite$name" || status=1
    fi
  done <<<"$listing"
  [ "$ran" = 1 ] || "$@" || status=1
  return $status
}

if ! command -v Xvfb >/dev/null; then
  run_tests "$@"  # no Xvfb here: use whatever display the caller has
  exit $?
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

export DISPLAY=":$number"
run_tests "$@"
exit $?
