#!/usr/bin/env bash
# Writes app/startup_order.txt: the functions of the application library that
# a start runs, from exec to a few moments after the first frame, as the
# users' build names them. Run it on a users' build (Release, no sanitizers)
# after changes to what the start does; the link lays these functions side by
# side (app/CMakeLists.txt). Needs valgrind, xvfb-run and dbus-run-session.
#
#   scripts/make-startup-order.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
program="$build/bundle/quenlo"
[[ -x "$program" ]] || { echo "no $program: build the bundle first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/start.sh" <<'INNER'
#!/usr/bin/env bash
set -u
work="$1" program="$2"
export HOME="$work/home" QUENLO_API_ENDPOINT=127.0.0.1:9 G_MESSAGES_DEBUG=quenlo
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME"
valgrind --tool=callgrind --demangle=no --dump-line=no --callgrind-out-file="$work/profile.%p" \
  "$program" >"$work/start.log" 2>&1 &
vg=$!
# The first frame, then about a second of the program's time (valgrind runs
# it some twenty times slower).
for _ in $(seq 1 600); do
  grep -q 'step first_frame' "$work/start.log" && break
  sleep 0.5
done
sleep 25
callgrind_control -d "$vg" >/dev/null
sleep 2
kill "$vg"
wait "$vg" || true
INNER
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash "$work/start.sh" "$work" "$program"
grep -q 'step first_frame' "$work/start.log" || { echo "the start reached no first frame" >&2; exit 1; }

# The profile dumped on demand (name.<pid>.1) holds the start; its "fn="
# lines under the library's "ob=" are the functions run there, named once
# as "(id) name" and by "(id)" after.
awk '
  function named(table, text,   id) {
    id = text; sub(/\).*/, "", id); sub(/^\(/, "", id)
    if (text ~ /^\([0-9]+\) /) { sub(/^\([0-9]+\) /, "", text); table[id] = text }
    return table[id]
  }
  /^ob=/  { ob = named(objects, substr($0, 4)) }
  /^cob=/ { named(objects, substr($0, 5)) }
  /^cfn=/ { named(functions, substr($0, 5)) }
  /^fn=/  {
    fn = named(functions, substr($0, 4)); sub(/'\''.*/, "", fn)
    if (ob ~ /\/libapp\.so$/ && fn ~ /^[A-Za-z_][A-Za-z0-9_.$]*$/ && !(fn in seen)) {
      seen[fn] = 1; print fn
      # A complete constructor or destructor (C1, D1) is an alias of the base
      # one (C2, D2), whose name the section carries.
      base = fn
      if (sub(/C1E/, "C2E", base) || sub(/D1Ev/, "D2Ev", base)) if (!(base in seen)) { seen[base] = 1; print base }
    }
  }' "$(ls "$work"/profile.*.1 | head -1)" > app/startup_order.txt
echo "app/startup_order.txt: $(wc -l < app/startup_order.txt) functions"
