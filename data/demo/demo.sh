#!/bin/bash
# Prints the sample card through the real CUPS filter chain into a stream file, with no
# scheduler: cupsfilter runs CUPS's filters and ours from a private server folder. Then
# zavcp-inspect lists the stream and draws its panels.
#
# Usage: demo.sh FILTER PREFILTER PPD DOCUMENT ZAVCP_INSPECT OUTPUT_DIR
set -eu -o pipefail

FILTER=$1
PREFILTER=$2
PPD=$3
DOCUMENT=$4
INSPECT=$5
OUT=$6
LOG=/tmp/zv_log/cp.log
SERVERBIN=$(cups-config --serverbin)

rm -rf "$OUT"
mkdir -p "$OUT/cups/bin/filter"
for f in "$SERVERBIN"/filter/*; do ln -s "$f" "$OUT/cups/bin/filter/"; done
ln -sf "$FILTER" "$OUT/cups/bin/filter/rastertozavcp"
ln -sf "$PREFILTER" "$OUT/cups/bin/filter/zavcp-pdforient"
cat >"$OUT/cups/cups-files.conf" <<EOF
ServerRoot $OUT/cups
ServerBin $OUT/cups/bin
DataDir $(cups-config --datadir)
EOF

echo "Printing $(basename "$DOCUMENT") with $(sed -n 's/^\*NickName: "\(.*\)"/\1/p' "$PPD")"
if ! cupsfilter -c "$OUT/cups/cups-files.conf" -p "$PPD" -m printer/zavcp -e "$DOCUMENT" \
    >"$OUT/card.zav" 2>"$OUT/chain.log" </dev/null; then
    echo "The filter chain failed; its messages:" >&2
    grep -E '^(ERROR|WARNING|INFO):' "$OUT/chain.log" >&2 || true
    exit 1
fi
# While another job holds cp.log the filter logs elsewhere and says where.
MOVED=$(sed -n 's/^DEBUG: .*; logging to \(.*\)\.$/\1/p' "$OUT/chain.log" | tail -n 1)
LOG=${MOVED:-$LOG}
cp "$LOG" "$OUT/filter.log" 2>/dev/null || true

echo "Printer stream: $OUT/card.zav ($(stat -c %s "$OUT/card.zav") bytes)"
echo "Filter log:     $OUT/filter.log (copied from $LOG)"
echo "Filter chain:   $OUT/chain.log (the filters' messages, PAGE: and ERROR: lines)"
mkdir -p "$OUT/preview"
if ! "$INSPECT" --png "$OUT/preview" "$OUT/card.zav" >"$OUT/listing.txt"; then
    echo "zavcp-inspect found faults in the stream: see $OUT/listing.txt" >&2
    exit 1
fi
echo "Listing:        $OUT/listing.txt"
echo "Previews:       $OUT/preview/ (each panel, and the card side as printed)"
