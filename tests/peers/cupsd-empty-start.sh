#!/usr/bin/env bash
# A private cupsd without any queue.
BRISOLA_CUPSD_NO_QUEUES=1 exec "$(dirname "$0")/cupsd-start.sh" "$@"
