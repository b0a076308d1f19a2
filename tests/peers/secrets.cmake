# A private secret service: a session bus and gnome-keyring-daemon serving
# the Secret Service with an unlocked login keyring. Tests read the bus
# address from <state>/bus-address.
brisola_peer(secrets secrets-start.sh secrets-stop.sh)
