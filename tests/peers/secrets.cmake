# A private secret service: a session bus and gnome-keyring-daemon serving
# the Secret Service with an unlocked login keyring. Tests read the bus
# address from <state>/bus-address.
brisola_peer(secrets secrets-start.sh secrets-stop.sh)
# The same without any keyring (no default collection), with a stand-in
# system prompter that dismisses every prompt and records it in
# <state>/prompts.
brisola_peer(secrets_dismiss secrets-dismiss-start.sh secrets-stop.sh)
