#!/bin/bash
# Unpacks the Debian packages of DEBS into ROOT (made anew; their control files beside it, in
# ROOT.control/PACKAGE) and checks what dpkg takes from them: the dependencies, the
# conffiles, the maintainer scripts, the unit and the paths built into the programs. The
# end-to-end cases then print and serve from ROOT.
#
# Usage: check-packages.sh DEBS ROOT
set -u -o pipefail

DEBS=$1
ROOT=$2
fail() {
    echo "FAIL (packages): $*" >&2
    exit 1
}

DRIVER=printer-driver-zavcp
APP=zavcp-printer-app
declare -A deb
for p in $DRIVER $APP; do
    deb[$p]=$(ls "$DEBS"/${p}_*.deb 2>/dev/null | tail -n 1)
    [ -n "${deb[$p]}" ] || fail "no $p package in $DEBS: run make deb"
done
rm -rf "$ROOT" "$ROOT.control"
mkdir -p "$ROOT" "$ROOT.control"
for p in $DRIVER $APP; do
    dpkg-deb -x "${deb[$p]}" "$ROOT" || fail "dpkg-deb cannot unpack ${deb[$p]}"
    dpkg-deb -e "${deb[$p]}" "$ROOT.control/$p" || fail "dpkg-deb cannot read ${deb[$p]}"
done

# depends PACKAGE: the names of its dependencies, one a line.
depends() { dpkg-deb -f "${deb[$1]}" Depends | tr ',|' '\n\n' | sed 's/([^)]*)//; s/ //g'; }
# files PACKAGE: the regular files it holds, as paths below ROOT.
files() { dpkg-deb -c "${deb[$1]}" | awk '$1 ~ /^-/ {print substr($6, 2)}'; }

# Every library a program of the package loads comes from a package it depends on.
for p in $DRIVER $APP; do
    while read -r file; do
        [ "$(head -c 4 "$ROOT$file" | tr -d '\0')" = $'\x7fELF' ] || continue
        while read -r lib; do
            # ldd names the loader by its path alone.
            path=$(ldd "$ROOT$file" |
                awk -v lib="$lib" '$1 == lib {print $3} $1 ~ ("/" lib "$") {print $1}')
            # dpkg knows a library by the path its package gives, /lib or /usr/lib.
            owner=$( (dpkg -S "$path" || dpkg -S "/usr$path" || dpkg -S "${path#/usr}") 2>/dev/null |
                head -n 1 | cut -d: -f1)
            [ -n "$owner" ] || fail "no installed package has $lib ($path), which $file loads"
            depends $p | grep -q -x "$owner" ||
                fail "$p does not depend on $owner, whose $lib $file loads"
        done < <(readelf -d "$ROOT$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    done < <(files $p)
done
# What the filter chain and the application run: CUPS's filters and Ghostscript; the
# application reads the driver's PPDs and configuration folders, of its own version.
for need in "$DRIVER cups-filters" "$DRIVER ghostscript" "$APP ghostscript" "$APP $DRIVER"; do
    depends ${need% *} | grep -q -x "${need#* }" || fail "${need% *} does not depend on ${need#* }"
done
version=$(dpkg-deb -f "${deb[$DRIVER]}" Version)
dpkg-deb -f "${deb[$APP]}" Depends | grep -q "$DRIVER (= $version)" ||
    fail "$APP does not depend on $DRIVER of its own version $version"

# Everything in /etc, and only that, is a conffile: kept on remove, deleted on purge.
for p in $DRIVER $APP; do
    diff <(files $p | grep '^/etc/' | sort) \
        <(sort "$ROOT.control/$p/conffiles" 2>/dev/null) >"$ROOT.control/$p.conffiles.diff" ||
        fail "the conffiles of $p are not its files in /etc: $(head -5 "$ROOT.control/$p.conffiles.diff")"
done
grep -q -x /etc/zavcp/VelaDriver/Filter/sRGB.icc "$ROOT.control/$DRIVER/conffiles" ||
    fail "the configuration folders are not conffiles"
[ -s "$ROOT/usr/share/zavcp/card.pdf" ] || fail "no sample card for the application's test page"

# The maintainer scripts are sound shell; the unit is enabled on installation and its state
# deleted on purge.
for script in "$ROOT.control"/*/{preinst,postinst,prerm,postrm}; do
    [ -e "$script" ] || continue
    sh -n "$script" || fail "$script is not sound shell"
done
grep -q "deb-systemd-helper enable '$APP.service'" "$ROOT.control/$APP/postinst" ||
    fail "$APP's postinst does not enable its unit"
grep -q "rm -rf /var/lib/$APP" "$ROOT.control/$APP/postrm" ||
    fail "$APP's postrm does not delete its state on purge"
grep -q "deb-systemd-helper purge '$APP.service'" "$ROOT.control/$APP/postrm" ||
    fail "$APP's postrm does not forget its unit on purge"

unit=$ROOT/lib/systemd/system/$APP.service
[ -f "$unit" ] || fail "no systemd unit in $APP"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ -x "$ROOT${exec_start%% *}" ] || fail "the unit runs ${exec_start%% *}, which $APP lacks"
[[ " $exec_start " == *" -o listen-hostname=localhost "* ]] ||
    fail "the unit does not listen on the loopback interface only: $exec_start"
grep -q -x "StateDirectory=$APP" "$unit" || fail "the unit keeps no state in /var/lib/$APP"
grep -q -x "WantedBy=multi-user.target" "$unit" || fail "the unit is not started at boot"

# CUPS's trigger on this folder updates the queues of the driver's PPDs on upgrade.
updater=$ROOT/usr/share/cups/ppd-updaters/$DRIVER.ppd-updater
(. "$updater" && [ -n "$DRIVER_REGEXP" ]) || fail "no DRIVER_REGEXP in $updater"
echo "PASS (packages)"
