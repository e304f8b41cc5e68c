#!/usr/bin/env bash
# Runs inside the test command's D-Bus session: starts the keyring, then CTest
# under Xvfb for every build directory, and prints one summary line.
set -uo pipefail
JOBS="${1:-2}"

source "$(dirname "$0")/keyring-session.sh"

passed=0
failed=0
status=0
for dir in ${QUENLO_TEST_DIRS:-build build-fuzz}; do
  [ -d "$dir" ] || continue
  echo "== tests of $dir"
  # The display tests spend about a third of their time waiting (for an
  # answer, a frame, a notice that must not come): half as many again run
  # at once keep the cores busy. A fuzz target runs for a fixed time, so it
  # keeps a core of its own.
  jobs=$JOBS
  [ "$dir" = build-fuzz ] || jobs=$((JOBS + (JOBS + 1) / 2))
  log=$(mktemp)
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || status=1
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  elif ! grep -q "No tests were found" "$log"; then
    status=1
  fi
  rm -f "$log"
done
echo
echo "tests: $passed passed, $failed failed"
exit $status
