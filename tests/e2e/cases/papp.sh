# zavcp-printer-app on a free loopback port with its own state, spool, control socket
# (SNAP_COMMON moves PAPPL's) and a file device per printer; stopped whatever happens.
PAPP_DIR=""
PAPP_PID=""
PAPP_PORT=""
PAPP_TESTS=$HERE/../PrinterApp
EMU_PID=""
EMU_PORT=""

stop_app() {
    [ -n "$PAPP_PID" ] || return 0
    stop_process "$PAPP_PID"
    PAPP_PID=""
}
eval "e2e_$(declare -f cleanup)"
cleanup() {
    stop_app
    [ -z "$EMU_PID" ] || stop_process "$EMU_PID"
    e2e_cleanup
}

# The sanitizers' leak check walks the whole stack, so that it sees the PAPPL main loop's
# own leaks through libcups (which keeps no frame pointers) and lets them pass.
PAPP_ASAN=${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0

# The application's own sub-commands, as a client of the running server. A client that
# finds no server starts one of its own, which would outlive the case: never without one.
papp() {
    kill -0 "$PAPP_PID" 2>/dev/null || app_fail "the printer application is not running"
    SNAP_COMMON=$PAPP_DIR STATE_DIRECTORY=$PAPP_DIR/state ASAN_OPTIONS=$PAPP_ASAN \
        timeout 60 "$E2E_PAPP" "$@"
}

# Stops the application at the end of a case: it must end without a sanitizer report.
finish_app() {
    stop_app
    if grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$PAPP_DIR/server.out"; then
        head -n 40 "$PAPP_DIR/server.out" >&2
        fail "the printer application's sanitizers report a fault"
    fi
}

# start_app [PAUSE_MS]
start_app() {
    PAPP_DIR=$T/papp
    mkdir -p "$PAPP_DIR/state" "$PAPP_DIR/out"
    # PAPPL deletes a printed file under the temporary folder: a build tree there would lose
    # its sample card to the test page.
    cp "$E2E_PDF" "$PAPP_DIR/card.pdf"
    local try
    for try in $(seq 20); do
        PAPP_PORT=$((20000 + RANDOM % 40000))
        port_taken "$PAPP_PORT" && continue
        SNAP_COMMON=$PAPP_DIR STATE_DIRECTORY=$PAPP_DIR/state ASAN_OPTIONS=$PAPP_ASAN \
            LSAN_OPTIONS=suppressions=$HERE/cases/papp.lsan ZAVCP_PPD_DIR=$STAGE/usr/share/ppd/zavcp ZAVCP_CONFIG_ROOT=$E2E_CONFIG_ROOT \
            ZAVCP_PAGE_PAUSE_MS=${1:-0} ZAVCP_SAMPLE_CARD=$PAPP_DIR/card.pdf \
            "$E2E_PAPP" server -o server-port="$PAPP_PORT" -o log-level=debug \
            -o log-file="$PAPP_DIR/app.log" </dev/null >>"$PAPP_DIR/server.out" 2>&1 &
        PAPP_PID=$!
        (
            while kill -0 $$ 2>/dev/null; do sleep 1; done
            kill -9 "$PAPP_PID" 2>/dev/null
        ) </dev/null >/dev/null 2>&1 &
        # The control socket comes last; a client before it would start a server of its own.
        if wait_for 20 grep -q "Listening for connections on '$PAPP_DIR/zavcp-printer-app.sock'" \
            "$PAPP_DIR/app.log" 2>/dev/null && kill -0 "$PAPP_PID" 2>/dev/null &&
            grep -q "Listening for connections on 'localhost:$PAPP_PORT'" "$PAPP_DIR/app.log"; then
            return 0
        fi
        stop_app
    done
    fail "the printer application did not start"
}

app_fail() {
    echo "--- application log, errors and warnings" >&2
    grep -E '^[EW] ' "$PAPP_DIR/app.log" | tail -n 20 >&2
    fail "$@"
}

# add_printer NAME MODEL: a printer writing each job to $PAPP_DIR/out/NAME/TITLE.zav.
add_printer() {
    mkdir -p "$PAPP_DIR/out/$1"
    papp add -d "$1" -m "zavcp_$2" -v "file://$PAPP_DIR/out/$1?ext=zav" >/dev/null 2>&1 ||
        app_fail "cannot add printer $1 for model $2"
}

printer_uri() { echo "ipp://127.0.0.1:$PAPP_PORT/ipp/print/$1"; }

# print_job PRINTER FILE FORMAT TITLE COPIES SIDES RIBBON: prints the job's final state.
print_job() {
    local out
    out=$(timeout 120 ipptool -tv -d filetype="$3" -d title="$4" -d copies="$5" -d sides="$6" \
        -d ribbon="$7" -f "$2" "$(printer_uri "$1")" "$PAPP_TESTS/print-job.test") ||
        app_fail "print-job of $2 ($3) on $1 failed: $(grep -E 'EXPECTED|status-code' <<<"$out" | head -3)"
    sed -n 's/^ *job-state (enum) = //p' <<<"$out" | tail -n 1
}

# raster FILE MODEL PAGES [sgray]: PWG raster of the first PAGES coloured pages at the
# model's card size and resolution.
raster() {
    local size="-dDEVICEWIDTHPOINTS=157.44 -dDEVICEHEIGHTPOINTS=243.84" dpi=300 space=19
    case $2 in
        121) size="-dDEVICEWIDTHPOINTS=155.52 -dDEVICEHEIGHTPOINTS=243.84" ;;
        240 | 241) size="-dDEVICEWIDTHPOINTS=158.88 -dDEVICEHEIGHTPOINTS=253.44" dpi=600 ;;
    esac
    [ "${4:-}" = sgray ] && space=18
    # shellcheck disable=SC2086
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -dcupsColorSpace=$space \
        -dcupsBitsPerColor=8 -r$dpi $size -dFIXEDMEDIA -dLastPage="$3" \
        -sOutputFile="$1" "$HERE/pages.ps" || fail "gs cannot make $1"
}

# filter_stream MODEL COPIES OPTIONS RASTER OUT: what rastertozavcp prints for the raster.
filter_stream() {
    PPD=$STAGE/usr/share/ppd/zavcp/zv$1.ppd ZAVCP_CONFIG_ROOT=$E2E_CONFIG_ROOT \
        ZAVCP_PAGE_PAUSE_MS=0 ZAVCP_LOG_DIR=$T/filterlog/zv_log \
        "$FILTER" 1 user title "$2" "$3" "$4" >"$5" 2>"$5.err" ||
        fail "the filter failed on $4: $(grep ERROR "$5.err")"
}

# cards FILE MODEL: the cards of a stream and their panels, as zavcp-inspect lists them.
cards() {
    "$E2E_INSPECT" --model "$2" "$1" >"$1.inspect" || fail "zavcp-inspect finds faults in $1"
    sed -n 's/^ *\(front\|back\): /\1: /p' "$1.inspect" | tr '\n' ' ' | sed 's/ $//'
}

# The same pixels and settings give the same bytes as the filter: models, sides, copies,
# odd page counts, grey pages.
case_papp_raster_like_filter() {
    start_app
    local model pages copies sides ribbon space name state
    while read -r model pages copies sides ribbon space; do
        [ -n "$model" ] || continue
        name="m$model-$pages-$copies-$sides"
        add_printer "$name" "$model"
        raster "$T/$name.pwg" "$model" "$pages" "$space"
        state=$(print_job "$name" "$T/$name.pwg" image/pwg-raster "$name" "$copies" "$sides" \
            "$ribbon") || exit 1
        [ "$state" = completed ] || app_fail "job $name ended $state"
        filter_stream "$model" "$copies" "sides=$sides Rbn=${ribbon^^}" "$T/$name.pwg" \
            "$T/$name.filter"
        cmp -s "$PAPP_DIR/out/$name/$name.zav" "$T/$name.filter" ||
            fail "$name: the application's stream differs from the filter's"
    done <<'TABLE'
120 1 1 one-sided           ymcko srgb
122 3 2 two-sided-long-edge ymck  srgb
240 2 1 two-sided-long-edge ymcko srgb
121 1 1 one-sided           ymcko sgray
350 2 1 two-sided-long-edge ymcko srgb
TABLE
    finish_app
}

# attr PRINTER NAMES: the printer's attributes, one "name (type) = value" a line, asking for
# the vendor attributes in NAMES (comma-separated) by name.
attrs() {
    timeout 30 ipptool -tv -d vendor="$2" "$(printer_uri "$1")" \
        "$PAPP_TESTS/printer-attributes.test" 2>/dev/null | sed -n 's/^ *\([a-z].* = \)/\1/p'
}

# What a client sees of each driver: the card, borderless, sides and colour by model, the
# raster types and resolution, and the filter's settings with the PPD's choices, defaults and
# texts.
case_papp_attributes() {
    start_app
    local model name value got
    for model in 121 240 350; do add_printer "m$model" "$model"; done
    while read -r model name value; do
        [ -n "$model" ] || continue
        got=$(attrs "m$model" "${name}" | sed -n "s/^$name ([^)]*) = //p")
        expect_eq "$got" "$value" "$name of model $model"
    done <<'TABLE'
121 media-supported                  om_card_54x86mm
121 media-bottom-margin-supported    0,0
121 sides-supported                  one-sided
121 print-color-mode-supported       monochrome
121 pwg-raster-document-type-supported sgray_8
121 card-input-supported             f,m,b
121 erase-front-default              black
121 ribbon-supported
240 sides-supported                  one-sided,two-sided-long-edge
240 printer-resolution-supported     600dpi
240 pwg-raster-document-type-supported sgray_8,srgb_8
240 twice-transfer-supported         off,before,after
240 ribbon-default                   ymcko
350 print-color-mode-supported       auto,color,monochrome
350 erase-front-default              white
350 erase-back-supported             black,white,iso,afnor,magnetic,custom-mask,custom-back-mask
350 offset-across-front-supported    -30-30
350 brightness-back-default          0
350 split-ribbon-default             false
TABLE
    web /m350/printing | grep -q '<option value="ymck-half">YMCK, half-card colour</option>' ||
        fail "the defaults page does not name the settings' values as the PPD does"
    got=$(attrs m350 all | sed -n 's/^document-format-supported ([^)]*) = //p')
    [[ ,$got, == *,application/pdf,* && ,$got, == *,image/urf,* && ,$got, == *,image/jpeg,* ]] ||
        fail "document formats: $got"
    finish_app
}

# JPEG, PNG (PAPPL's filters), PDF (Ghostscript) and Apple raster (Ghostscript's is grey)
# print whole cards: copies of a two-sided job on cards of their own, the ribbon followed;
# the printer's web page shows the last one, and prints the sample card as test page.
case_papp_documents() {
    start_app
    add_printer card 122
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -r300 -dLastPage=1 -sOutputFile="$T/card.jpg" \
        "$E2E_PDF" || fail "gs cannot make the JPEG"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=urf -r300 -dDEVICEWIDTHPOINTS=157.44 \
        -dDEVICEHEIGHTPOINTS=243.84 -dFIXEDMEDIA -dPDFFitPage -sOutputFile="$T/card.urf" \
        "$E2E_PDF2" || fail "gs cannot make the Apple raster"
    local file format title copies sides ribbon expected state
    while read -r file format title copies sides ribbon expected; do
        [ -n "$file" ] || continue
        state=$(print_job card "${file/#\$PDF2/$E2E_PDF2}" "$format" "$title" "$copies" \
            "$sides" "$ribbon") || exit 1
        [ "$state" = completed ] || app_fail "$title ended $state"
        expect_eq "$(cards "$PAPP_DIR/out/card/$title.zav" 122)" "${expected//_/ }" "cards of $title"
    done < <(sed "s|\$T|$T|; s|\$PNG|$E2E_PNG|" <<'TABLE'
$T/card.jpg  image/jpeg       jpeg 2 two-sided-long-edge ymcko front:_Yellow_Magenta_Cyan_Black_OverCort_front:_Yellow_Magenta_Cyan_Black_OverCort
$PNG         image/png        png  1 one-sided           k-only front:_Black
$PDF2        application/pdf  pdf  1 two-sided-long-edge ymck  front:_Yellow_Magenta_Cyan_Black_back:_Yellow_Magenta_Cyan_Black
$T/card.urf  image/urf        urf  1 two-sided-long-edge ymck  front:_Black_back:_Black
TABLE
    )
    # The printer's page shows the last card: the URF job's front and back.
    local page
    page=$(web "/card/card") || app_fail "no page of the last card"
    [[ $page == *'src="/card/card/front.png"'* && $page == *'src="/card/card/back.png"'* ]] ||
        fail "the page does not show both sides of the last card"
    web /card/card/back.png | head -c 4 | grep -q PNG || fail "the back's picture is no PNG"
    # The web page's test page is the sample card.
    python3 - "http://127.0.0.1:$PAPP_PORT/card/" <<'PY' || app_fail "the test page was refused"
import re, sys, urllib.parse, urllib.request
page = urllib.request.urlopen(sys.argv[1], timeout=30).read().decode()
session = re.search(r'name="session" value="([0-9a-f]+)"', page).group(1)
form = urllib.parse.urlencode({"session": session, "action": "print-test-page"}).encode()
sys.exit("Test page printed" not in urllib.request.urlopen(sys.argv[1], form, timeout=30).read().decode())
PY
    wait_for 60 test -s "$PAPP_DIR/out/card/Test Page.zav" || app_fail "no test page printed"
    expect_eq "$(cards "$PAPP_DIR/out/card/Test Page.zav" 122)" \
        "front: Yellow Magenta Cyan Black OverCort" "cards of the test page"
    finish_app
}

# web PATH: the body of the application's page at PATH.
web() {
    python3 -c 'import sys, urllib.request
sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1], timeout=30).read())' \
        "http://127.0.0.1:$PAPP_PORT$1"
}

# job_state PRINTER ID: the job's state once it has ended.
job_state() {
    timeout 60 ipptool -tv -d job-id="$2" "$(printer_uri "$1")" "$PAPP_TESTS/job-state.test" |
        sed -n 's/^ *job-state (enum) = //p' | tail -n 1
}

# The file device writes its file only as the job ends; PAPPL counts the cards before.
card_printed() {
    timeout 30 ipptool -tv -d job-id="$1" -d now=1 "$(printer_uri card)" \
        "$PAPP_TESTS/job-state.test" | grep -q 'job-impressions-completed (integer) = [1-9]'
}

# A job cancelled after its first card stops before the last, and the printer prints the next
# job. A JPEG job (PWG raster's Print-Job answers only once the job ends) of three copies.
case_papp_cancel() {
    start_app 3000
    add_printer card 120
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -r300 -dLastPage=1 -sOutputFile="$T/card.jpg" \
        "$E2E_PDF" || fail "gs cannot make the JPEG"
    local out job
    out=$(timeout 60 ipptool -tv -d filetype=image/jpeg -d title=three -d copies=3 \
        -d sides=one-sided -d ribbon=ymcko -d nowait=1 -f "$T/card.jpg" \
        "$(printer_uri card)" "$PAPP_TESTS/print-job.test") ||
        app_fail "print-job failed: $(grep -E 'EXPECTED|status' <<<"$out" | head -5)"
    job=$(sed -n 's/^ *job-id (integer) = //p' <<<"$out" | head -n 1)
    wait_for 30 card_printed "$job" || app_fail "job $job printed no card"
    papp cancel -d card -j "$job" >/dev/null 2>&1 || app_fail "cannot cancel job $job"
    expect_eq "$(job_state card "$job")" canceled "state of the cancelled job"
    local printed
    printed=$(grep -c '^ *card [0-9]' < <("$E2E_INSPECT" --model 120 "$PAPP_DIR/out/card/three.zav"))
    [ "$printed" -ge 1 ] && [ "$printed" -lt 3 ] || fail "the cancelled job printed $printed cards"
    expect_eq "$(print_job card "$T/card.jpg" image/jpeg after 1 one-sided k-only)" completed \
        "the job after the cancelled one"
    finish_app
}

# A driverless CUPS queue (lpadmin -m everywhere) prints through the application: the demo
# card (CUPS sends the PDF, the application rasterizes it) with the panels the filter prints
# for the card, and a PWG raster sent raw with the bytes the filter prints for it.
case_papp_driverless_cups() {
    start_app
    add_printer card 120
    # The instance serves our backend alone; this queue needs CUPS's IPP one.
    ln -s "$SERVERBIN/backend/ipp" "$T/bin/backend/ipp"
    timeout 60 lpadmin -p everywhere -E -v "$(printer_uri card)" -m everywhere 2>/dev/null ||
        fail "lpadmin -m everywhere failed"
    # lpadmin returns before the queue's PPD is written.
    wait_for 30 test -s "$T/etc/ppd/everywhere.ppd" || fail "CUPS made no PPD for the queue"
    local job state
    job=$(submit everywhere "$E2E_PDF" -t demo) || exit 1
    state=$(wait_job "$job") || exit 1
    [ "$state" = completed ] || fail "the driverless job ended $state"
    wait_for 30 test -s "$PAPP_DIR/out/card/demo.zav" || app_fail "no card for the CUPS job"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pwgraster -dcupsColorSpace=19 -dcupsBitsPerColor=8 \
        -r300 -dDEVICEWIDTHPOINTS=157.44 -dDEVICEHEIGHTPOINTS=243.84 -dFIXEDMEDIA -dPDFFitPage \
        -sOutputFile="$T/demo.pwg" "$E2E_PDF" || fail "gs cannot rasterize the demo card"
    filter_stream 120 1 "" "$T/demo.pwg" "$T/demo.filter"
    expect_eq "$(cards "$PAPP_DIR/out/card/demo.zav" 120)" "$(cards "$T/demo.filter" 120)" \
        "panels of the demo card"

    raster "$T/raw.pwg" 120 2
    job=$(submit everywhere "$T/raw.pwg" -t raw -o raw) || exit 1
    state=$(wait_job "$job") || exit 1
    [ "$state" = completed ] || fail "the raw raster job ended $state"
    wait_for 30 test -s "$PAPP_DIR/out/card/raw.zav" || app_fail "no card for the raw job"
    filter_stream 120 1 "" "$T/raw.pwg" "$T/raw.filter"
    cmp -s "$PAPP_DIR/out/card/raw.zav" "$T/raw.filter" ||
        fail "the raster sent through CUPS prints otherwise than through the filter"
    finish_app
}

up_for_a_second() { attrs card all | grep -q '^printer-up-time (integer) = [1-9]'; }

# ipptool's IPP Everywhere checks: everything passes but what PAPPL 1.3 and these printers
# cannot give (README, "Printer application"): no way to identify the printer, orientation
# 'none' by default (each page lies by its own shape), no supply levels (the printers report
# none), and attributes PAPPL 1.3 does not have.
case_papp_ipp_everywhere() {
    start_app
    add_printer card 120
    raster "$T/card.pwg" 120 1
    # The checks want an up time above 0, which a printer started this second has not.
    wait_for 10 up_for_a_second || fail "printer-up-time stays 0"
    local out missing
    out=$(timeout 250 ipptool -V 2.0 -t -f "$T/card.pwg" "$(printer_uri card)" \
        /usr/share/cups/ipptool/ipp-everywhere.test 2>&1)
    grep -q 'PASS\]' <<<"$out" || fail "ipp-everywhere.test did not run: $(head -3 <<<"$out")"
    missing=$(sed -n 's/^ *EXPECTED: \([a-z-]*\).*/\1/p' <<<"$out" | sort -u |
        grep -v -x -E 'identify-actions-(default|supported)|orientation-requested-default|overrides-supported|preferred-attributes-supported|print-rendering-intent-(default|supported)|printer-supply(-description)?')
    [ -z "$missing" ] || fail "ipp-everywhere.test fails on: $(tr '\n' ' ' <<<"$missing")"
    finish_app
}

# start_emulator FOLDER MODEL: the test printer on a free loopback port, as a network printer
# (PAPPL's socket device): each connection is a session of the test backend, its stream on
# the socket and its replies back on it. The backend takes its status from FOLDER/status and
# keeps session N as FOLDER/job-N.txt; "silent" in FOLDER/printer makes the next sessions
# never answer.
start_emulator() {
    mkdir -p "$1"
    cat >"$1/emulator.py" <<'PY'
import os, socket, subprocess, sys, threading
port, folder, model, backend = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
server = socket.create_server(("127.0.0.1", port))
print("listening", flush=True)
def serve(conn, n):
    try:
        kind = open(os.path.join(folder, "printer")).read().strip()
    except OSError:
        kind = "answer"
    env = dict(os.environ, DEVICE_URI=f"zavtest:{folder}?model={model}&printer={kind}")
    # The back channel (descriptor 3) is the socket too.
    subprocess.run(["sh", "-c", 'exec "$0" "$@" 3<&0', backend, str(n), "user", "title", "1", ""],
                   stdin=conn.fileno(), env=env)
    conn.close()
session = 0
while True:
    conn, _ = server.accept()
    session += 1
    threading.Thread(target=serve, args=(conn, session), daemon=True).start()
PY
    local try
    for try in $(seq 20); do
        EMU_PORT=$((20000 + RANDOM % 40000))
        port_taken "$EMU_PORT" && continue
        python3 "$1/emulator.py" "$EMU_PORT" "$1" "$2" "$BACKEND" </dev/null \
            >>"$1/emulator.out" 2>&1 &
        EMU_PID=$!
        wait_for 10 grep -q listening "$1/emulator.out" && return 0
        stop_process "$EMU_PID"
        EMU_PID=""
    done
    fail "the printer emulator did not start"
}

# reasons PRINTER: its printer-state-reasons.
reasons() { attrs "$1" all | sed -n 's/^printer-state-reasons ([^)]*) = //p'; }
reasons_are() { [ "$(reasons "$1")" = "$2" ]; }

# job_message PRINTER ID: the job's state message now.
job_message() {
    timeout 30 ipptool -tv -d job-id="$2" -d now=1 "$(printer_uri "$1")" \
        "$PAPP_TESTS/job-state.test" | sed -n 's/^ *job-state-message ([^)]*) = //p'
}
job_waits_for_busy() { job_message "$1" "$2" | grep -q 'Waiting for the printer: busy'; }

# submit_jpeg PRINTER TITLE: the job id of a JPEG card sent without waiting for its end.
submit_jpeg() {
    local out
    out=$(timeout 60 ipptool -tv -d filetype=image/jpeg -d title="$2" -d copies=1 \
        -d sides=one-sided -d ribbon=ymcko -d nowait=1 -f "$T/card.jpg" \
        "$(printer_uri "$1")" "$PAPP_TESTS/print-job.test") ||
        app_fail "print-job failed: $(grep -E 'EXPECTED|status' <<<"$out" | head -5)"
    sed -n 's/^ *job-id (integer) = //p' <<<"$out" | head -n 1
}

# A network printer answers the status requests: between jobs its state shows in the
# printer's reasons, cleared once it is ready; a job waits while it is busy and prints once
# it is ready; a printer that stops answering fails the job with the reason and shows
# offline.
case_papp_status() {
    local emu=$T/emulator job
    start_emulator "$emu" 122
    echo error >"$emu/status"
    start_app
    papp add -d live -m zavcp_122 -v "socket://127.0.0.1:$EMU_PORT" >/dev/null 2>&1 ||
        app_fail "cannot add the network printer"
    wait_for 30 reasons_are live other || app_fail "a printer in error shows as: $(reasons live)"
    echo full >"$emu/status"
    wait_for 30 reasons_are live spool-area-full ||
        app_fail "a full printer shows as: $(reasons live)"
    echo busy >"$emu/status"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -r300 -dLastPage=1 -sOutputFile="$T/card.jpg" \
        "$E2E_PDF" || fail "gs cannot make the JPEG"
    job=$(submit_jpeg live busy) || exit 1
    wait_for 60 job_waits_for_busy live "$job" ||
        app_fail "the job does not wait for the busy printer: $(job_message live "$job")"
    echo ready >"$emu/status"
    expect_eq "$(job_state live "$job")" completed "state of the job once the printer is ready"
    wait_for 30 grep -q '^OutCard' "$emu"/job-*.txt || fail "the printer received no card"
    wait_for 30 reasons_are live none || app_fail "a ready printer shows as: $(reasons live)"

    echo silent >"$emu/printer"
    job=$(submit_jpeg live silent) || exit 1
    expect_eq "$(job_state live "$job")" aborted "state of the job on a silent printer"
    expect_eq "$(job_message live "$job")" "The printer did not answer within 15 s." \
        "reason of the job on a silent printer"
    expect_eq "$(reasons live)" offline "reasons of a silent printer"
    finish_app
}

# edges_inked PNG: whether the picture has ink (no white) in its outermost columns and rows.
edges_inked() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat = 8, b""
while pos < len(data):
    size, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + size]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + size
assert depth == 8 and colour in (0, 2, 6), (depth, colour)
bpp = {0: 1, 2: 3, 6: 4}[colour]
raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2,
                a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][kind]
        line[i] = (line[i] + pred) & 255
    rows.append(line)
    prev = line
def white(x, y):
    return all(v >= 250 for v in rows[y][x * bpp:x * bpp + min(bpp, 3)])
edges = [(x, y) for x in (0, width - 1) for y in range(height)]
edges += [(x, y) for y in (0, height - 1) for x in range(width)]
blank = [e for e in edges if white(*e)]
print(f"{width}x{height}, {len(blank)} white edge pixels, first {blank[:3]}")
sys.exit(1 if blank else 0)
PY
}

# Pictures (PAPPL draws them on the PWG card, a little smaller than the printer's) print to
# the card's edges.
case_papp_pictures_fill() {
    start_app
    add_printer card 122
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -r300 -dDEVICEWIDTHPOINTS=153 \
        -dDEVICEHEIGHTPOINTS=244 -dFIXEDMEDIA -sOutputFile="$T/solid.jpg" \
        -c '0.1 0.4 0.8 setrgbcolor clippath fill showpage' || fail "gs cannot make the JPEG"
    expect_eq "$(print_job card "$T/solid.jpg" image/jpeg solid 1 one-sided ymcko)" completed \
        "the picture's job"
    "$E2E_INSPECT" --model 122 --png "$T/solid" "$PAPP_DIR/out/card/solid.zav" >/dev/null ||
        fail "zavcp-inspect finds faults in the picture's card"
    local got
    got=$(edges_inked "$T/solid/card1-front-preview.png") ||
        fail "the picture leaves the card's edges white: $got"
    finish_app
}

# turned_pdf OUT: the orientation card's corner colours at the corners of a portrait page of
# the card's size, which its page tree's /Rotate 90 shows landscape (turned clockwise).
turned_pdf() {
    python3 - "$1" <<'PY'
import sys
w, h, s = 157.44, 243.84, 47.2
marks = (f"1 0 0 rg 0 {h - s} {s} {s} re f 0 1 0 rg {w - s} {h - s} {s} {s} re f "
         f"0 0 1 rg 0 0 {s} {s} re f 1 1 0 rg {w - s} 0 {s} {s} re f")
objects = ["<< /Type /Catalog /Pages 2 0 R >>",
           "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 >>",
           f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {w} {h}] /Contents 4 0 R >>",
           f"<< /Length {len(marks)} >>\nstream\n{marks}\nendstream"]
out, offsets = b"%PDF-1.4\n", []
for n, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += f"{n} 0 obj\n{body}\nendobj\n".encode()
xref = len(out)
out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
out += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
open(sys.argv[1], "wb").write(out)
PY
}

# The orientation table through the application: a portrait document upright, a landscape one
# a quarter clockwise, each page by its own shape as shown (/Rotate too), whatever
# orientation-requested asks; rotation then turns the sides it names. PDFs print the very
# bytes the filter prints for them through CUPS; pictures (which CUPS lays out otherwise) go
# by the same rule.
case_papp_orientation() {
    start_app
    add_printer card 120
    add_queue card 120
    local up="red green blue yellow" cw="blue red yellow green"
    local half="yellow blue green red" ccw="green yellow red blue"
    local shape
    for shape in portrait landscape; do
        local flag=""
        [ "$shape" = landscape ] && flag=-dLANDSCAPE
        gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r300 $flag \
            -sOutputFile="$T/orientation-$shape.png" "$HERE/orientation.ps" &&
            gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -r300 $flag \
                -sOutputFile="$T/orientation-$shape.jpg" "$HERE/orientation.ps" ||
            fail "gs cannot make the $shape pictures"
    done
    turned_pdf "$T/orientation-turned.pdf" || fail "cannot make the turned PDF"
    mkdir -p "$T/out/app"
    local doc format orientation rotation expected file title n=0 out job lp
    while read -r doc format orientation rotation expected; do
        [ -n "$doc" ] || continue
        file=$JOBS_DOCS/$doc
        [ -f "$file" ] || file=$T/$doc
        title=turn$((n += 1))
        out=$(timeout 120 ipptool -tv -d filetype="$format" -d title="$title" \
            -d orientation="$orientation" -d rotation="$rotation" -f "$file" \
            "$(printer_uri card)" "$PAPP_TESTS/print-turned.test") ||
            app_fail "print-job of $doc failed: $(grep -E 'EXPECTED|status-code' <<<"$out" | head -3)"
        wait_for 30 test -s "$PAPP_DIR/out/card/$title.zav" || app_fail "no card for $doc"
        # card_corners reads the cards of a queue's job.
        cp "$PAPP_DIR/out/card/$title.zav" "$T/out/app/job-$title.bin"
        expected=$(eval echo "\"${expected//_/ }\"")
        expect_eq "$(card_corners app "$title" 120)" "$expected" \
            "corners of $doc, orientation-requested $orientation, rotation $rotation"
        [ "$format" = application/pdf ] || continue
        lp=()
        [ "$orientation" = 7 ] || lp+=(-o "orientation-requested=$orientation")
        [ "$rotation" = none ] || lp+=(-o "Rotation=${rotation^}")
        job=$(submit card "$file" "${lp[@]}") || exit 1
        expect_completed "$job"
        cmp -s "$T/out/app/job-$title.bin" "$T/out/card/job-$job.bin" ||
            fail "$doc ($orientation, $rotation) prints otherwise through the filter"
    done <<'TABLE'
orientation-portrait.pdf  application/pdf 7 none  $up
orientation-landscape.pdf application/pdf 7 none  $cw
orientation-mixed.pdf     application/pdf 5 none  $up_/_$cw
orientation-turned.pdf    application/pdf 7 none  $half
orientation-landscape.pdf application/pdf 6 front $ccw
orientation-landscape.png image/png       7 none  $cw
orientation-portrait.png  image/png       5 none  $up
orientation-landscape.png image/png       3 front $ccw
orientation-landscape.jpg image/jpeg      6 none  $cw
orientation-portrait.jpg  image/jpeg      7 both  $half
TABLE
    # A picture that cannot be read ends its job; the application goes on.
    local kind
    for kind in png:image/png jpg:image/jpeg; do
        head -c 3000 "$T/orientation-landscape.${kind%%:*}" >"$T/broken.${kind%%:*}"
        expect_eq "$(print_job card "$T/broken.${kind%%:*}" "${kind#*:}" "broken-${kind%%:*}" 1 \
            one-sided ymcko)" aborted "state of a broken ${kind%%:*} picture's job"
    done
    finish_app
}

# answers: whether the control socket of the application answers.
answers() {
    python3 -c 'import socket, sys
socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$PAPP_DIR/zavcp-printer-app.sock" 2>/dev/null
}

printers() { papp printers | tr '\n' ' ' | sed 's/ $//'; }

# The sub-commands PAPPL 1.3 gets wrong, as a user runs them: delete (of a printer added since
# the server started, of the default printer, of none), default, drivers without a system,
# devices without avahi-daemon, a second server, and shutdown, after which no client starts a
# server of its own.
case_papp_subcommands() {
    start_app
    add_printer a 120
    add_printer b 122
    expect_eq "$(papp default)" a "the default printer"
    papp delete -d a >"$T/out.txt" 2>&1 || app_fail "delete -d a failed: $(cat "$T/out.txt")"
    expect_eq "$(printers)" b "the printers once a is deleted"
    expect_eq "$(papp default)" b "the default printer once the default is deleted"
    local out
    out=$(papp delete -d a 2>&1) && fail "deleting a printer that is gone succeeded"
    expect_eq "$out" "zavcp-printer-app: No printer named 'a'." "delete of no printer"
    papp delete >/dev/null 2>&1 || app_fail "delete of the default printer failed"
    expect_eq "$(printers)" "" "the printers once the default is deleted"
    expect_eq "$(papp default)" "No default printer set." "the default with no printer"
    out=$(papp delete 2>&1) && fail "delete with no printer succeeded"
    expect_eq "$out" "zavcp-printer-app: No default printer available." "delete with no printer"
    add_printer c 240
    add_printer d 350
    expect_eq "$(papp default)" c "the default printer, added after the last was deleted"
    papp default -d d || app_fail "default -d d failed"
    expect_eq "$(papp default)" d "the default printer once set"

    # drivers lists the table and makes no state folder.
    out=$(SNAP_COMMON=$T/none STATE_DIRECTORY=$T/none/state ASAN_OPTIONS=$PAPP_ASAN \
        timeout 60 "$E2E_PAPP" drivers) || fail "drivers failed"
    expect_eq "$(cut -d' ' -f1 <<<"$out" | tr '\n' ' ')" \
        "zavcp_120 zavcp_121 zavcp_122 zavcp_123 zavcp_240 zavcp_241 zavcp_350 " "drivers"
    [ ! -e "$T/none" ] || fail "drivers made a state folder"

    # devices in a network namespace of its own: PAPPL's SNMP search broadcasts on every
    # network it sees.
    unshare --net true 2>/dev/null || fail "cannot make a network namespace (unshare --net)"
    out=$(unshare --net env ASAN_OPTIONS=$PAPP_ASAN timeout 60 "$E2E_PAPP" devices 2>&1) ||
        fail "devices failed: $out"
    if ! pgrep -x avahi-daemon >/dev/null; then
        grep -q 'avahi-daemon is not running' <<<"$out" || fail "devices says nothing of avahi: $out"
    fi

    out=$(papp server -o server-port=$((PAPP_PORT + 1)) 2>&1) && fail "a second server started"
    expect_eq "$out" "zavcp-printer-app: A server is already running." "a second server"
    answers || app_fail "the server stops answering after a second one was refused"

    papp shutdown || app_fail "shutdown failed"
    ! answers || app_fail "the server still answers once shutdown returned"
    out=$(SNAP_COMMON=$PAPP_DIR STATE_DIRECTORY=$PAPP_DIR/state ASAN_OPTIONS=$PAPP_ASAN \
        timeout 60 "$E2E_PAPP" delete -d c 2>&1) && fail "delete without a server succeeded"
    expect_eq "$out" "zavcp-printer-app: The server is not running." "delete without a server"
    ! answers || fail "delete started a server"
    finish_app
}
