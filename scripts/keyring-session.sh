# Sourced inside a D-Bus session (scripts/test-session.sh, scripts/tsan):
# starts the keyring the tests that use the real secret service need.
# An unlocked secret service for the tests that use the real keyring. The
# daemon creates and unlocks a "login" keyring (the default collection) only
# when it is given a non-empty password; it keeps that keyring in a
# directory of its own, so an existing keyring of the user is never touched
# and no stale password can lock the tests out.
keyring_home=""
if command -v gnome-keyring-daemon >/dev/null; then
  keyring_home=$(mktemp -d)
  trap 'rm -rf "$keyring_home"' EXIT
  eval "$(printf 'quenlo-tests\n' | XDG_DATA_HOME="$keyring_home" \
    gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  export GNOME_KEYRING_CONTROL 2>/dev/null || true
  # Wait until the default collection is served and unlocked.
  ready=no
  for _ in $(seq 50); do
    # Asked only once the daemon owns the name: an earlier call would start
    # a second daemon by bus activation, one without the unlocked keyring.
    if ! gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; then
      sleep 0.1
      continue
    fi
    alias=$(gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
      --method org.freedesktop.Secret.Service.ReadAlias default 2>/dev/null)
    path=$(sed -E "s/^\(objectpath '([^']*)',\)$/\1/" <<<"$alias")
    if [ -n "$path" ] && [ "$path" != "/" ] && [ "$path" != "$alias" ] &&
      gdbus call --session --dest org.freedesktop.secrets --object-path "$path" \
        --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked 2>/dev/null |
      grep -q false; then
      ready=yes
      break
    fi
    sleep 0.1
  done
  [ "$ready" = yes ] || echo "warning: no unlocked default keyring collection; the keyring tests will fail" >&2
fi
