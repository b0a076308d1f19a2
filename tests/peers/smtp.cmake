brisola_peer(smtp smtp_start.sh python-peer-stop.sh)
