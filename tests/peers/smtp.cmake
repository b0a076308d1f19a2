brisola_peer(smtp smtp_start.sh smtp_stop.sh)
