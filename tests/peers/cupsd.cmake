# A private cupsd with the cups-pdf queue "PDF" (PDFs in <state>/pdf), and a
# second one without queues, and a third with a queue "A4" whose PPD
# defaults to A4 paper beside a "PDF" defaulting to US Letter. A test naming one of them in FIXTURES gets
# CUPS_SERVER and CUPS_SERVERROOT pointed at it (cmake/Brisola.cmake).
brisola_peer(cupsd cupsd-start.sh cupsd-stop.sh)
brisola_peer(cupsd-empty cupsd-empty-start.sh cupsd-stop.sh)
brisola_peer(cupsd-a4 cupsd-a4-start.sh cupsd-stop.sh)
