# Cases of the Debian packages, on the files of an unpacked or installed root ($STAGE): the
# filter, PPDs and configuration through a private scheduler, and the application as its
# systemd unit starts it.

# updated_ppd QUEUE OLD: the PPD the driver's ppd-updater gives, on upgrade, to QUEUE made
# with the PPD of driver version OLD: the model lines its expressions pick whose nickname
# is the queue's.
updated_ppd() {
    local DRIVER_REGEXP GENNICKNAME_REGEXP nick
    . "$STAGE/usr/share/cups/ppd-updaters/printer-driver-zavcp.ppd-updater"
    local generic="s/\\s*\\(recommended\\)//; $GENNICKNAME_REGEXP"
    nick=$(sed -n 's/^\*NickName: *"\(.*\)"/\1/p' "$T/etc/ppd/$1.ppd" | sed "s/, [0-9.]*\$/, $2/" |
        perl -pe "$generic")
    timeout 60 lpinfo -m 2>/dev/null | grep -E "$DRIVER_REGEXP" | perl -pe "$generic" |
        awk -v nick="$nick" 'substr($0, length($0) - length(nick) + 1) == nick {print $1}'
}

# The log holds the last job only; a file missing from the configuration folders is an error.
no_filter_errors() {
    if grep -a -h LOG_ERROR "$T"/filterlog/zv_log/*.log >&2; then
        fail "the filter logged errors"
    fi
}

# The seven models, the updater's choice for a queue of an older driver, and cards whose
# colour profile and erase mask come from the configuration folders.
case_deb_print() {
    case_lpinfo
    case_ymcko_simplex_120
    no_filter_errors
    # A system scheduler names the PPDs lsb/usr/zavcp/..., this one zavcp/....
    local picked
    picked=$(updated_ppd card 0.9 | sed 's|^lsb/usr/||' | sort -u | tr '\n' ' ')
    expect_eq "$picked" "zavcp/zv120.ppd " "the PPD updated on upgrade"
    case_erase_mask_lies_on_the_card_350
    no_filter_errors
}

# start_unit_app: the application as its systemd unit runs it (the ExecStart line, the
# StateDirectory as STATE_DIRECTORY) on a free loopback port, with its log on standard
# error as there and a state folder of the case's own. The paths built into the programs
# serve an installed root; an unpacked one is given its own.
start_unit_app() {
    local unit=$STAGE/lib/systemd/system/zavcp-printer-app.service argv try
    read -r -a argv <<<"$(sed -n 's/^ExecStart=//p' "$unit")"
    [ ${#argv[@]} -gt 0 ] || fail "no ExecStart line in $unit"
    E2E_PAPP=$STAGE${argv[0]}
    argv[0]=$E2E_PAPP
    local env=(SNAP_COMMON="$T/papp" STATE_DIRECTORY="$T/papp/state")
    [ "$STAGE" = / ] || env+=(ZAVCP_PPD_DIR="$STAGE/usr/share/ppd/zavcp"
        ZAVCP_CONFIG_ROOT="$E2E_CONFIG_ROOT" ZAVCP_SAMPLE_CARD="$STAGE/usr/share/zavcp/card.pdf")
    PAPP_DIR=$T/papp
    mkdir -p "$PAPP_DIR/state" "$PAPP_DIR/out"
    ln -sf server.out "$PAPP_DIR/app.log"
    for try in $(seq 20); do
        PAPP_PORT=$((20000 + RANDOM % 40000))
        port_taken "$PAPP_PORT" && continue
        env "${env[@]}" ZAVCP_PAGE_PAUSE_MS=0 "${argv[@]}" -o server-port="$PAPP_PORT" \
            </dev/null >>"$PAPP_DIR/server.out" 2>&1 &
        PAPP_PID=$!
        if wait_for 20 grep -q "Listening for connections on '$PAPP_DIR/zavcp-printer-app.sock'" \
            "$PAPP_DIR/server.out" && kill -0 "$PAPP_PID" 2>/dev/null &&
            grep -q "Listening for connections on 'localhost:$PAPP_PORT'" "$PAPP_DIR/server.out"; then
            return 0
        fi
        stop_app
    done
    fail "the printer application did not start from its unit's command line"
}

# The application answers on the loopback interface only, takes a printer and prints the
# demo card.
case_deb_app() {
    start_unit_app
    local others
    others=$(grep "Listening for connections on" "$PAPP_DIR/server.out" |
        grep -v -e "'localhost:$PAPP_PORT'" -e "'$PAPP_DIR/zavcp-printer-app.sock'")
    [ -z "$others" ] || fail "the application listens beyond the loopback interface: $others"
    add_printer card 120
    expect_eq "$(attrs card all | sed -n 's/^printer-make-and-model ([^)]*) = //p')" \
        "ZAVREN Vela 120" "the printer's make and model"
    expect_eq "$(print_job card "$E2E_PDF" application/pdf demo 1 one-sided ymcko)" completed \
        "the demo card's job"
    expect_eq "$(cards "$PAPP_DIR/out/card/demo.zav" 120)" \
        "front: Yellow Magenta Cyan Black OverCort" "cards of the demo card"
    finish_app
}
