#!/bin/sh
# peer-state.sh ROOT SCRIPT STATE: runs a peer's start or stop SCRIPT on its
# STATE folder inside ROOT, the folder of short paths where the peers of one
# build tree keep their state and Unix sockets. ROOT's name is known in
# advance (the tests' environment names it), so it must be a folder of this
# user's own, never a link or someone else's.
set -eu
root=$1
shift
if [ ! -e "$root" ]; then
  mkdir -m 700 "$root" 2>/dev/null || [ -d "$root" ]
fi
if [ -L "$root" ] || [ ! -d "$root" ] || [ ! -O "$root" ]; then
  echo "the test peers' folder $root is not a folder of this user's own; remove it and run again" >&2
  exit 1
fi
# The longest socket a peer makes in its state: the keyring's
# <state>/runtime/keyring/control. A Unix socket's path holds 107 bytes.
state=$2
if [ $((${#state} + 24)) -gt 107 ]; then
  echo "the peer state folder $state is too long for the Unix sockets kept in it" >&2
  exit 1
fi
exec "$@"
