#!/bin/sh
# Starts the SMTP peer; state (ports, certificate, mail) in the folder $1.
exec "$(dirname "$0")/python-peer-start.sh" smtp_peer.py "$1"
