#!/bin/bash
# Installs the Debian packages of DEBS for real (apt-get), runs the packages' end-to-end
# cases on the installed files and has CUPS update a queue of an older PPD, then removes and
# purges them: the configuration folders stay on remove, with a user's change, and go on
# purge, and nothing of the packages is left behind. Changes the machine: not a case of
# `make test`.
#
# Usage: install-check.sh DEBS BACKEND   (BACKEND: the tests' printer backend)
set -u -o pipefail

DEBS=$(cd "$1" && pwd)
BACKEND=$2
HERE=$(cd "$(dirname "$0")/../.." && pwd)
PACKAGES=(printer-driver-zavcp zavcp-printer-app)
CONFIG=/etc/zavcp
UNIT_LINK=/etc/systemd/system/multi-user.target.wants/zavcp-printer-app.service
STATE=/var/lib/zavcp-printer-app
SOCKET=/run/cups/cups.sock
OLD_QUEUE=zavcp-check-old
SYSTEM_CUPSD=""
fail() {
    echo "FAIL (install): $*" >&2
    exit 1
}
T=$(mktemp -d) || exit 1
cleanup() {
    lpadmin -h "$SOCKET" -x "$OLD_QUEUE" 2>/dev/null
    if [ -n "$SYSTEM_CUPSD" ]; then
        kill "$SYSTEM_CUPSD" 2>/dev/null
        wait "$SYSTEM_CUPSD" 2>/dev/null
    fi
    rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
scheduler_running() { LC_ALL=C lpstat -h "$SOCKET" -r 2>/dev/null | grep -q 'is running'; }
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@" </dev/null >>"$LOG" 2>&1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# The files and folders below the places packages write to, but for dpkg's, apt's and the
# scheduler's own records and caches.
snapshot() {
    find /etc /usr /opt /var/lib /var/cache -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt \
        -o -path /var/cache/apt -o -path /var/cache/debconf -o -path /var/cache/man \
        -o -path /var/cache/ldconfig -o -path /var/cache/cups -o -path /etc/cups \) -prune \
        -o -print | sort
}

[ "$(id -u)" = 0 ] || fail "run as root: it installs packages"
LOG=$DEBS/install-check.log
: >"$LOG"
debs=()
for p in "${PACKAGES[@]}"; do
    f=$(ls "$DEBS"/${p}_*.deb 2>/dev/null | tail -n 1)
    [ -n "$f" ] || fail "no $p package in $DEBS: run make deb"
    debs+=("$f")
done
for p in "${PACKAGES[@]}"; do
    if dpkg-query -W "$p" >/dev/null 2>&1; then apt purge "$p" || fail "cannot purge the old $p"; fi
done
[ ! -e "$CONFIG" ] || fail "$CONFIG is there before the packages are"
before=$(snapshot)

# CUPS's trigger on the ppd-updaters folder updates the queues of a driver through the
# system scheduler (started for the check when it is not running), once per new package:
# a queue with the PPD of an older version of the driver.
if ! scheduler_running; then
    /usr/sbin/cupsd -f </dev/null >"$T/cupsd.out" 2>&1 &
    SYSTEM_CUPSD=$!
    for _ in $(seq 100); do scheduler_running && break; sleep 0.2; done
    scheduler_running || fail "the system scheduler does not start"
fi
dpkg-deb --fsys-tarfile "${debs[0]}" | tar -xO ./usr/share/ppd/zavcp/zv120.ppd |
    sed 's/^\*NickName: "\(.*\), [0-9.]*"/*NickName: "\1, 0.9"/; $a *%old-version' >"$T/old.ppd"
lpadmin -h "$SOCKET" -p "$OLD_QUEUE" -E -v socket://127.0.0.1:9 -P "$T/old.ppd" 2>/dev/null ||
    fail "cannot make a queue with the older PPD"
[ ! -f /var/cache/cups/ppd-updates ] || sed -i '/ zavcp$/d' /var/cache/cups/ppd-updates

echo "Installing ${debs[*]}"
apt install "${debs[@]}" || fail "apt-get install failed (see $LOG)"
for p in "${PACKAGES[@]}"; do installed "$p" || fail "$p is not installed"; done
[ -L "$UNIT_LINK" ] || fail "the application's unit is not enabled"
queue_ppd=/etc/cups/ppd/$OLD_QUEUE.ppd
! grep -q '^\*%old-version' "$queue_ppd" &&
    [ "$(grep '^\*NickName' "$queue_ppd")" = "$(grep '^\*NickName' /usr/share/ppd/zavcp/zv120.ppd)" ] ||
    fail "CUPS did not update the queue of the older PPD: $(grep '^\*NickName' "$queue_ppd")"
lpadmin -h "$SOCKET" -x "$OLD_QUEUE" || fail "cannot delete the queue $OLD_QUEUE"

# The seven models, the demo card through a private scheduler, and the application from
# its unit's command line, all from the installed files.
for case in deb_print deb_app; do
    E2E_PDF=/usr/share/zavcp/card.pdf E2E_INSPECT=/usr/bin/zavcp-inspect \
        E2E_PREFILTER=/usr/lib/cups/filter/zavcp-pdforient E2E_CONFIG_ROOT=$CONFIG/ \
        bash "$HERE/tests/e2e/e2e.sh" / /usr/lib/cups/filter/rastertozavcp "$BACKEND" $case ||
        fail "case $case on the installed files"
done

# The state the unit's StateDirectory would have made, and a user's change of a mask.
mkdir -p "$STATE/spool" && echo state >"$STATE/zavcp-printer-app.state"
edited=$CONFIG/HydraDriver/Filter/erasing_custom.bmp
printf 'edited' >>"$edited"
sum=$(md5sum <"$edited")
conffiles=$(dpkg-query --showformat='${Conffiles}\n' --show printer-driver-zavcp | awk 'NF {print $1}')

echo "Removing"
apt remove "${PACKAGES[@]}" || fail "apt-get remove failed (see $LOG)"
[ ! -e /usr/lib/cups/filter/rastertozavcp ] || fail "the filter is still there after remove"
missing=$(while read -r f; do [ -e "$f" ] || echo "$f"; done <<<"$conffiles")
[ -z "$missing" ] || fail "remove deleted conffiles: $(head -3 <<<"$missing")"
[ "$(md5sum <"$edited")" = "$sum" ] || fail "remove undid the user's change of $edited"

echo "Purging"
apt purge "${PACKAGES[@]}" || fail "apt-get purge failed (see $LOG)"
for p in "${PACKAGES[@]}"; do
    ! dpkg-query -W "$p" >/dev/null 2>&1 || fail "dpkg still knows $p after purge"
done
for gone in "$CONFIG" "$STATE" "$UNIT_LINK"; do
    [ ! -e "$gone" ] && [ ! -L "$gone" ] || fail "$gone is still there after purge"
done
# What is new since before the install and no installed package owns.
left=$(comm -13 <(echo "$before") <(snapshot) | while read -r f; do
    dpkg -S "$f" >/dev/null 2>&1 || echo "$f"
done)
[ -z "$left" ] || fail "left behind after purge: $(head -10 <<<"$left")"
echo "PASS (install, remove, purge)"
