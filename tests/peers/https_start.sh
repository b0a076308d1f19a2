#!/bin/sh
# Starts the HTTPS peer; state (port, test CA, recorded requests) in the folder $1.
exec "$(dirname "$0")/python-peer-start.sh" https_peer.py "$1"
