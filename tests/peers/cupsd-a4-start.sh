#!/usr/bin/env bash
# A private cupsd with the queue "A4", whose PPD defaults to A4 paper, and
# the queue "PDF" defaulting to US Letter.
BRISOLA_CUPSD_A4_QUEUE=1 exec "$(dirname "$0")/cupsd-start.sh" "$@"
