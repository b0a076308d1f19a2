# shellcheck shell=bash
# Sourced by the Secret Service peers' start scripts (secrets-start.sh,
# secrets-dismiss-start.sh).
#
# start_session_bus STATE: gives this shell, and what it starts, a home and a
# runtime folder under STATE and a session bus of its own. The bus address
# waits in STATE/bus-address.tmp; the caller moves it to STATE/bus-address
# once its service answers, which is what the tests wait for.
#
# The bus starts no service on demand: the system's session bus would start
# a keyring daemon of its own (or the desktop's prompter) for the first
# client that asks before ours has taken its name, and ours would then give
# up ("another secret service is running"), which a loaded machine makes
# likely. Here only what the peer starts can answer.
start_session_bus() {
  local state=$1
  rm -f "$state/bus-address.tmp"
  mkdir -p "$state/home/.local/share" "$state/home/.config" "$state/runtime"
  chmod 700 "$state/runtime"
  export HOME="$state/home" XDG_DATA_HOME="$state/home/.local/share" \
    XDG_CONFIG_HOME="$state/home/.config" XDG_RUNTIME_DIR="$state/runtime"
  cat >"$state/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$state/bus.conf" --fork --print-address=3 --print-pid=4 \
    3>"$state/bus-address.tmp" 4>"$state/dbus.pid" </dev/null
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$state/bus-address.tmp")
  export DBUS_SESSION_BUS_ADDRESS
}
