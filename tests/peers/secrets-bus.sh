# shellcheck shell=bash
# Sourced by the Secret Service peers' start scripts (secrets-start.sh,
# secrets-dismiss-start.sh).
#
# start_session_bus STATE: gives this shell, and what it starts, a home and a
# runtime folder under STATE and a session bus of its own. The bus address
# waits in STATE/bus-address.tmp; the caller moves it to STATE/bus-address
# once its service answers, which is what the tests wait for.
start_session_bus() {
  local state=$1
  rm -f "$state/bus-address.tmp"
  mkdir -p "$state/home/.local/share" "$state/home/.config" "$state/runtime"
  chmod 700 "$state/runtime"
  export HOME="$state/home" XDG_DATA_HOME="$state/home/.local/share" \
    XDG_CONFIG_HOME="$state/home/.config" XDG_RUNTIME_DIR="$state/runtime"
  dbus-daemon --session --fork --print-address=3 --print-pid=4 \
    3>"$state/bus-address.tmp" 4>"$state/dbus.pid" </dev/null
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$state/bus-address.tmp")
  export DBUS_SESSION_BUS_ADDRESS
}
