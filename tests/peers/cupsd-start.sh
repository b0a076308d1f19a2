#!/usr/bin/env bash
# Starts a private cupsd: its own ServerRoot, spool, logs and a Unix socket
# in the state folder $1, so the machine's own printing setup is untouched.
# It gets the queue "PDF" with the CUPS-PDF driver, writing its PDFs into
# $1/pdf, unless BRISOLA_CUPSD_NO_QUEUES=1 asks for a server without queues;
# BRISOLA_CUPSD_A4_QUEUE=1 adds the queue "A4" (the same, its PPD defaulting
# to A4 paper) and makes "PDF" default to US Letter.
#
# The cups-pdf backend reads its settings only from /etc/cups, so the server
# runs with a private ServerBin whose "cups-pdf" backend is cupsd-pdf-backend.sh
# (the same PostScript-to-PDF conversion with Ghostscript, into $1/pdf); the
# filters are the system's.
# Tests reach it through CUPS_SERVER=$1/cups.sock and CUPS_SERVERROOT=$1/etc.
set -euo pipefail
# cupsd runs its filters and backend as "lp": its folders and files must be
# readable by others, whatever umask the shell that runs the tests has.
umask 022
link=${1:?state folder}
here=$(cd "$(dirname "$0")" && pwd)
"$here/cupsd-stop.sh" "$link" || true
rm -rf "$link"
# cupsd runs its filters as "lp", which must reach the state: it lives in a
# fresh folder under /tmp, and $1 is a link to it.
state=$(mktemp -d /tmp/brisola-cupsd.XXXXXX)
chmod 755 "$state"
mkdir -p "$(dirname "$link")"
ln -s "$state" "$link"
mkdir -p "$state"/{etc/ppd,etc/ssl,spool/tmp,cache,run,log,pdf,serverbin/backend}
chmod 1777 "$state/spool/tmp" "$state/pdf"
for d in filter daemon cgi-bin monitor notifier driver; do
  [ -e "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$state/serverbin/$d"
done
install -m 0755 "$here/cupsd-pdf-backend.sh" "$state/serverbin/backend/cups-pdf"

cat >"$state/etc/cupsd.conf" <<CONF
Listen $state/cups.sock
LogLevel warn
WebInterface No
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF

cat >"$state/etc/cups-files.conf" <<CONF
ServerRoot $state/etc
RequestRoot $state/spool
TempDir $state/spool/tmp
CacheDir $state/cache
StateDir $state/run
ErrorLog $state/log/error_log
AccessLog $state/log/access_log
PageLog $state/log/page_log
ServerBin $state/serverbin
DataDir /usr/share/cups
FileDevice Yes
Sandboxing Relaxed
SystemGroup root
CONF

# Where the backend writes.
echo "$state/pdf" >"$state/serverbin/backend/outdir"

export CUPS_SERVER="$state/cups.sock" CUPS_SERVERROOT="$state/etc"
setsid /usr/sbin/cupsd -f -c "$state/etc/cupsd.conf" -s "$state/etc/cups-files.conf" \
  </dev/null >"$state/log/cupsd.out" 2>&1 &
echo $! >"$state/cupsd.pid"

for _ in $(seq 1 100); do
  if [ -S "$state/cups.sock" ] && lpstat -r >/dev/null 2>&1; then break; fi
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  echo "cupsd did not come up" >&2
  cat "$state/log/cupsd.out" "$state/log/error_log" >&2 2>/dev/null || true
  exit 1
fi

if [ "${BRISOLA_CUPSD_NO_QUEUES:-0}" != 1 ]; then
  # A failing job must not stop the queue for the tests after it.
  lpadmin -p PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
    -o printer-error-policy=abort-job 2>/dev/null
  cupsenable PDF
  cupsaccept PDF
fi
if [ "${BRISOLA_CUPSD_A4_QUEUE:-0}" = 1 ]; then
  # "A4": the same PDF printer whose PPD defaults to A4 paper, for jobs that
  # ask for no paper of their own.
  sed -e 's/^\*DefaultPageSize:.*/*DefaultPageSize: A4/' \
      -e 's/^\*DefaultPageRegion:.*/*DefaultPageRegion: A4/' \
      -e 's/^\*DefaultImageableArea:.*/*DefaultImageableArea: A4/' \
      -e 's/^\*DefaultPaperDimension:.*/*DefaultPaperDimension: A4/' \
      /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$state/a4.ppd"
  lpadmin -p A4 -E -v cups-pdf:/ -P "$state/a4.ppd" -o printer-error-policy=abort-job 2>/dev/null
  cupsenable A4
  cupsaccept A4
  # Beside it, "PDF" defaults to US Letter here, so the two queues differ.
  lpadmin -p PDF -o PageSize=Letter 2>/dev/null
fi
exit 0
