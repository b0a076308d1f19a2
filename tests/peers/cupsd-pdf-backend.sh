#!/usr/bin/env bash
# CUPS backend of the private test server: turns the PostScript job into a
# PDF with Ghostscript, as cups-pdf does, into the folder named in "outdir"
# beside this script. Usage (by cupsd): job user title copies options [file]
if [ $# -eq 0 ]; then
  echo 'file cups-pdf:/ "Virtual PDF Printer" "CUPS-PDF" "MFG:Generic;MDL:CUPS-PDF Printer;CLS:PRINTER;CMD:POSTSCRIPT;"'
  exit 0
fi
set -u
job=$1
out=$(head -n1 "$(dirname "$0")/outdir")
input=${6:--}
tmp="$out/.job_$job.pdf.part"
if gs -q -dCompatibilityLevel=1.4 -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$tmp" \
     -dAutoRotatePages=/PageByPage -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode \
     -dPDFSETTINGS=/prepress -c -f "$input"; then
  chmod 644 "$tmp"
  mv "$tmp" "$out/job_$job.pdf"
  exit 0
fi
rm -f "$tmp"
echo "ERROR: PDF conversion failed" >&2
exit 1   # CUPS_BACKEND_FAILED
