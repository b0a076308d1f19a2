brisola_peer(https https_start.sh python-peer-stop.sh)
