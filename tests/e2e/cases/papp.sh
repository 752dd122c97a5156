# zavcp-printer-app on a free loopback port with its own state, spool, control socket
# (SNAP_COMMON moves PAPPL's) and a file device per printer; stopped whatever happens.
PAPP_DIR=""
PAPP_PID=""
PAPP_PORT=""
PAPP_TESTS=$HERE/../PrinterApp

stop_app() {
    [ -n "$PAPP_PID" ] || return 0
    kill "$PAPP_PID" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$PAPP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$PAPP_PID" 2>/dev/null
    wait "$PAPP_PID" 2>/dev/null
    PAPP_PID=""
}
eval "e2e_$(declare -f cleanup)"
cleanup() {
    stop_app
    e2e_cleanup
}

# The application's own sub-commands, as a client of the running server. PAPPL's client
# code does not free what it allocates, so leak checks are off for them.
papp() {
    SNAP_COMMON=$PAPP_DIR STATE_DIRECTORY=$PAPP_DIR/state ASAN_OPTIONS=detect_leaks=0 \
        timeout 60 "$E2E_PAPP" "$@"
}

# start_app [PAUSE_MS]
start_app() {
    PAPP_DIR=$T/papp
    mkdir -p "$PAPP_DIR/state" "$PAPP_DIR/out"
    local try
    for try in $(seq 20); do
        PAPP_PORT=$((20000 + RANDOM % 40000))
        port_taken "$PAPP_PORT" && continue
        SNAP_COMMON=$PAPP_DIR STATE_DIRECTORY=$PAPP_DIR/state \
            ZAVCP_PPD_DIR=$STAGE/usr/share/ppd/zavcp ZAVCP_CONFIG_ROOT=$E2E_CONFIG_ROOT \
            ZAVCP_PAGE_PAUSE_MS=${1:-0} \
            "$E2E_PAPP" server -o server-port="$PAPP_PORT" -o log-level=debug \
            -o log-file="$PAPP_DIR/app.log" </dev/null >>"$PAPP_DIR/server.out" 2>&1 &
        PAPP_PID=$!
        (
            while kill -0 $$ 2>/dev/null; do sleep 1; done
            kill -9 "$PAPP_PID" 2>/dev/null
        ) </dev/null >/dev/null 2>&1 &
        if wait_for 20 grep -q "Listening for connections on 'localhost:$PAPP_PORT'" \
            "$PAPP_DIR/app.log" 2>/dev/null && kill -0 "$PAPP_PID" 2>/dev/null; then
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
}
