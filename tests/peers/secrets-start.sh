#!/usr/bin/env bash
# Starts a session bus and a gnome-keyring-daemon (secrets component only)
# whose login keyring is created and unlocked with a password piped in.
# State (bus address, process ids, keyring files) lives in $1.
set -euo pipefail
state=${1:?state folder}
"$(dirname "$0")/secrets-stop.sh" "$state" || true
# BRISOLA_SECRETS_KEEP=1 starts the service again over the keyring it had
# (a service stopped, then started).
if [ "${BRISOLA_SECRETS_KEEP:-0}" != 1 ]; then rm -rf "$state"; fi
# shellcheck source=secrets-bus.sh
. "$(dirname "$0")/secrets-bus.sh"
start_session_bus "$state"

# The daemon reads the keyring password from standard input.
printf 'brisola-test-keyring' | setsid gnome-keyring-daemon --foreground --unlock \
  --components=secrets >"$state/keyring.log" 2>&1 &
echo $! >"$state/keyring.pid"

# Ready when an entry can be stored and read back.
for _ in $(seq 1 100); do
  if printf 'probe' | secret-tool store --label=probe application brisola-peer-probe 2>/dev/null &&
     [ "$(secret-tool lookup application brisola-peer-probe 2>/dev/null)" = probe ]; then
    secret-tool clear application brisola-peer-probe || true
    mv "$state/bus-address.tmp" "$state/bus-address"
    exit 0
  fi
  sleep 0.1
done
echo "secret service did not come up" >&2
cat "$state/keyring.log" >&2 || true
exit 1
