brisola_peer(https https_start.sh https_stop.sh)
