#!/bin/bash
# End-to-end cases with the real CUPS scheduler, run as a private instance: its own
# ServerRoot, spool and logs in a temporary folder, a free loopback port, the PPDs and
# configuration folders of a staged DESTDIR install, which the scheduler hands the filter
# (SetEnv in cups-files.conf) with a log folder of the instance's own, and the test backend as the printer. The scheduler is stopped at the end whatever happens,
# and every wait is bounded.
#
# Usage: e2e.sh STAGE FILTER BACKEND CASE
# Environment: E2E_PDF, E2E_PDF2 (front and back), E2E_PNG: the documents to print;
# E2E_PREFILTER: zavcp-pdforient, the PPDs' pre-filter of PDF documents;
# E2E_INSPECT: zavcp-inspect, which must find every printed stream sound; E2E_CONFIG_ROOT:
# the staged configuration root; E2E_KEEP=1 keeps the temporary folder.
set -u -o pipefail

STAGE=$1
FILTER=$2
BACKEND=$3
CASE=$4
HERE=$(cd "$(dirname "$0")" && pwd)
SERVERBIN=$(cups-config --serverbin)
T=""
CUPSD_PID=""

# stop_process PID: asks the process to end, and ends it after five seconds.
stop_process() {
    kill "$1" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

stop_cupsd() {
    [ -n "$CUPSD_PID" ] || return 0
    stop_process "$CUPSD_PID"
    CUPSD_PID=""
}

cleanup() {
    stop_cupsd
    if [ -n "$T" ]; then
        if [ "${E2E_KEEP:-0}" = 1 ]; then echo "kept $T" >&2; else rm -rf "$T"; fi
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL ($CASE): $*" >&2
    if [ -n "$T" ] && [ -f "$T/log/error_log" ]; then
        echo "--- scheduler log, jobs and errors" >&2
        grep -E '^[EW] |\[Job ' "$T/log/error_log" | grep -v -E 'envp\[|argv\[' | tail -n 40 >&2
    fi
    exit 1
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
scheduler_ready() {
    grep -q "Listening to 127.0.0.1:$PORT" "$T/log/error_log" 2>/dev/null &&
        timeout 5 lpstat -r 2>/dev/null | grep -q 'is running'
}

# Serves CUPS's own filters and ours, our backend only, CUPS's data and our PPDs.
make_instance() {
    T=$(mktemp -d "${TMPDIR:-/tmp}/zavcp-e2e.XXXXXX") || fail "no temporary folder"
    chmod 755 "$T"  # the filters run as the scheduler's user and read through it
    mkdir -p "$T"/etc/ppd "$T"/bin/backend "$T"/bin/filter "$T"/share "$T"/spool/tmp \
        "$T"/cache "$T"/state "$T"/log "$T"/out "$T"/home
    # The filter runs as the scheduler's user and makes its log folder here.
    mkdir -m 1777 "$T/filterlog"
    local d f
    for d in cgi-bin daemon driver monitor notifier; do ln -s "$SERVERBIN/$d" "$T/bin/$d"; done
    for f in "$SERVERBIN"/filter/*; do ln -s "$f" "$T/bin/filter/"; done
    ln -sf "$FILTER" "$T/bin/filter/rastertozavcp"
    ln -sf "$E2E_PREFILTER" "$T/bin/filter/zavcp-pdforient"
    # Owner-only permissions make the scheduler run it as root, so it may write anywhere.
    install -m 0700 "$BACKEND" "$T/bin/backend/zavtest"
    for d in /usr/share/cups/*; do
        [ "$(basename "$d")" = model ] || ln -s "$d" "$T/share/"
    done
    ln -s "$STAGE/usr/share/ppd" "$T/share/model"
    cat >"$T/etc/cups-files.conf" <<EOF
ServerRoot $T/etc
ServerBin $T/bin
DataDir $T/share
RequestRoot $T/spool
TempDir $T/spool/tmp
CacheDir $T/cache
StateDir $T/state
AccessLog $T/log/access_log
ErrorLog $T/log/error_log
PageLog $T/log/page_log
FileDevice No
SetEnv ZAVCP_LOG_DIR $T/filterlog/zv_log
SetEnv ZAVCP_CONFIG_ROOT ${E2E_CONFIG_ROOT:-/Library/Printers/ZAVREN/}
SetEnv ZAVCP_PAGE_PAUSE_MS 0
EOF
    # Clients talk to this instance only, without the user's defaults.
    export HOME="$T/home"
    unset PRINTER LPDEST
}

start_cupsd() {
    local try
    for try in $(seq 20); do
        PORT=$((20000 + RANDOM % 40000))
        port_taken "$PORT" && continue
        cat >"$T/etc/cupsd.conf" <<EOF
Listen 127.0.0.1:$PORT
Browsing No
LogLevel debug
# Checks grep the whole log: a rotated one would hide the first jobs' lines.
MaxLogSize 0
WebInterface No
DefaultAuthType None
ErrorPolicy abort-job
JobRetryLimit 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
        rm -f "$T/log/error_log"
        export CUPS_SERVER="127.0.0.1:$PORT"
        cupsd -f -c "$T/etc/cupsd.conf" -s "$T/etc/cups-files.conf" </dev/null \
            >>"$T/log/cupsd.out" 2>&1 &
        CUPSD_PID=$!
        # Should this script be killed outright (a test time-out), the scheduler still ends.
        (
            while kill -0 $$ 2>/dev/null; do sleep 1; done
            kill "$CUPSD_PID" 2>/dev/null
            [ "${E2E_KEEP:-0}" = 1 ] || { sleep 2; rm -rf "$T"; }
        ) </dev/null >/dev/null 2>&1 &
        local deadline=$((SECONDS + 20))
        # A scheduler that cannot listen on the port ends; then another port is tried.
        while kill -0 "$CUPSD_PID" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
            scheduler_ready && return 0
            sleep 0.2
        done
        stop_cupsd
    done
    fail "the scheduler did not start"
}

# add_queue NAME MODEL [answer|silent]
add_queue() {
    mkdir -p "$T/out/$1"
    timeout 60 lpadmin -p "$1" -E -v "zavtest:$T/out/$1?model=$2&printer=${3:-answer}" \
        -m "zavcp/zv$2.ppd" 2>/dev/null || fail "cannot make queue $1 for model $2"
}

# submit QUEUE FILE [lp options...]: prints the job id. Like every helper run inside $(...),
# it cannot end the script itself: callers add `|| exit 1`.
submit() {
    local queue=$1 file=$2 out
    shift 2
    out=$(timeout 60 lp -d "$queue" "$@" "$file") || fail "lp refused $file on $queue"
    out=${out#request id is "$queue"-}
    echo "${out%% *}"
}

# job_attr ID NAME: the attribute's value, or nothing.
job_attr() {
    timeout 30 ipptool -tv "ipp://$CUPS_SERVER/jobs/$1" "$HERE/job-attributes.test" 2>/dev/null |
        sed -n "s/^ *$2 ([^)]*) = //p"
}

# A job whose filter fails is stopped, not aborted: it waits for the user to restart it.
job_done() { [[ $(job_attr "$1" job-state) =~ ^(completed|aborted|canceled|processing-stopped)$ ]]; }

# wait_job ID [SECONDS]: prints the job's final state.
wait_job() {
    wait_for "${2:-120}" job_done "$1" || fail "job $1 did not end in ${2:-120} s"
    job_attr "$1" job-state
}

# The panels and commands the printer of QUEUE received for job ID, one a line.
listing() { cat "$T/out/$1/job-$2.txt" 2>/dev/null; }

expect_completed() {
    local state
    state=$(wait_job "$1") || exit 1
    [ "$state" = completed ] || fail "job $1 ended $state, not completed"
    # cupsd may finish the job on the filters' closed pipes before it reaps them and logs it.
    wait_for 10 grep -q "\[Job $1\] PID [0-9]* ([^)]*/rastertozavcp) exited with no errors" \
        "$T/log/error_log" || fail "the filter of job $1 did not end cleanly"
}

case_lpinfo() {
    local models
    models=$(timeout 60 lpinfo -m 2>/dev/null) || fail "lpinfo -m failed"
    local row
    for row in "120 Vela 120" "121 Lyra 121" "122 Mira 122" "123 Nova 123" "240 Orca 240" \
        "241 Pike 241" "350 Hydra 350"; do
        grep -q "^zavcp/zv${row%% *}\.ppd ZAVREN ${row#* }," <<<"$models" ||
            fail "lpinfo -m does not list model ${row#* }"
    done
}

# print_card QUEUE MODEL FILE [lp options...]: makes the queue, prints the file and prints
# the id of the job, which must complete with a stream that decodes without a problem.
print_card() {
    local queue=$1 model=$2 file=$3 job
    shift 3
    add_queue "$queue" "$model"
    job=$(submit "$queue" "$file" "$@") || exit 1
    expect_completed "$job"
    [ -f "$T/out/$queue/job-$job.bin" ] || fail "the printer got nothing for job $job"
    if listing "$queue" "$job" | grep -q 'problem='; then
        fail "the stream of job $job does not decode: $(listing "$queue" "$job" | grep 'problem=' | head -3)"
    fi
    if [ -n "${E2E_INSPECT:-}" ] && [ -s "$T/out/$queue/job-$job.bin" ] &&
        ! "$E2E_INSPECT" --model "$model" "$T/out/$queue/job-$job.bin" >"$T/out/$queue/job-$job.inspect"; then
        fail "zavcp-inspect finds faults in job $job: $(grep -E 'ERROR|not ejected' "$T/out/$queue/job-$job.inspect" | head -3)"
    fi
    echo "$job"
}

# A document goes through CUPS's filters and ours to the printer.
case_pdf() { print_card card 120 "$E2E_PDF" >/dev/null; }
case_png() { print_card card 120 "$E2E_PNG" >/dev/null; }

# The panels the printer received for job $2 on queue $1, in order, on one line.
panels() { listing "$1" "$2" | sed -n 's/^ColorData \([^ ]*\) .*/\1/p' | tr '\n' ' ' | sed 's/ $//'; }
# The commands received, by name, on one line.
commands() { listing "$1" "$2" | cut -d' ' -f1 | tr '\n' ' ' | sed 's/ $//'; }

expect_eq() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }

case_ymcko_simplex_120() {
    local job
    job=$(print_card card 120 "$E2E_PDF") || exit 1
    expect_eq "$(panels card "$job")" "Yellow Magenta Cyan Black OverCort" "panels"
    expect_eq "$(commands card "$job")" \
        "FeedCard SetYMC ColorData ColorData ColorData SetK ColorData SetO ColorData OutCard" \
        "commands"
}

case_duplex_122() {
    local job
    job=$(print_card card 122 "$E2E_PDF2" -o DualSidePrinting=Duplex) || exit 1
    expect_eq "$(panels card "$job")" \
        "Yellow Magenta Cyan Black OverCort Yellow Magenta Cyan Black OverCort" "panels"
    expect_eq "$(commands card "$job" | grep -o -E 'FeedCard|ReverseCard|OutCard' | tr '\n' ' ')" \
        "FeedCard ReverseCard OutCard " "card handling"
}

case_k_only_120() {
    local job
    job=$(print_card card 120 "$E2E_PDF" -o Rbn=K-Only) || exit 1
    expect_eq "$(panels card "$job")" "Black" "panels"
}

# Retransfer: no overlay on 240, 600 dpi panels, a transfer per side, card type around.
case_duplex_600dpi_240() {
    local job
    job=$(print_card card 240 "$E2E_PDF2" -o DualSidePrinting=Duplex) || exit 1
    expect_eq "$(panels card "$job")" "Yellow Magenta Cyan Black Yellow Magenta Cyan Black" \
        "panels"
    expect_eq "$(commands card "$job" | tr ' ' '\n' | grep -v ColorData | tr '\n' ' ')" \
        "FeedCard CardType Transfer ReverseCard Transfer OutCard CardType " "card handling"
    local widths
    widths=$(listing card "$job" | sed -n 's/^ColorData Yellow .* width=\([0-9]*\).*/\1/p' | sort -u)
    expect_eq "$widths" "1324" "width of the colour panels"
}

case_extended_frames_241() {
    local job
    job=$(print_card card 241 "$E2E_PDF") || exit 1
    [ -n "$(listing card "$job")" ] || fail "nothing printed"
    # The area commands keep the basic frame; of them only the overlay's is sent here.
    if listing card "$job" | grep -v '^SetO ' | grep -v -q ' extended'; then
        fail "commands outside extended frames: $(listing card "$job" | grep -v ' extended' | head -3)"
    fi
    expect_eq "$(panels card "$job")" "Yellow Magenta Cyan Black OverCort" "panels"
}

case_rewritable_121() {
    local job
    job=$(print_card card 121 "$E2E_PDF") || exit 1
    expect_eq "$(commands card "$job")" \
        "RWCardType RWCardInput RWCardOutput RWPrintTemperature RWContrast RWPrintSpeed RWErasingTemperature RWSerialStart RWSetCardSurface RWImageData RWEraseImageData RWCardOut" \
        "commands"
}

# Nothing erased: the whole card is the colour area, and the rewritable bitmaps follow.
case_both_areas_350() {
    local job
    job=$(print_card card 350 "$E2E_PDF" -o Erase=White) || exit 1
    expect_eq "$(panels card "$job")" "Yellow Magenta Cyan Black OverCort WrBitMap ErBitMap" \
        "panels"
    commands card "$job" | grep -q 'RWEnter .*RWLeave' || fail "no rewritable settings block"
}

# The ISO erase mask keeps colour only at the contacts, which lie on the photo of the
# landscape sample card: colour and overlay there, no black (the text is elsewhere).
case_erase_mask_lies_on_the_card_350() {
    local job
    job=$(print_card card 350 "$E2E_PDF" -o Erase=ISO) || exit 1
    expect_eq "$(panels card "$job")" "Yellow Magenta Cyan OverCort WrBitMap ErBitMap" "panels"
}

# A printer that never answers: the job fails and says why.
case_silent_printer_bidi() {
    add_queue card 120 silent
    local job state message
    job=$(submit card "$E2E_PDF" -o Bidi=True) || exit 1
    state=$(wait_job "$job" 120) || exit 1
    [[ $state =~ ^(aborted|processing-stopped)$ ]] || fail "job $job ended $state, not failed"
    message=$(job_attr "$job" job-printer-state-message)
    [ -n "$message" ] || fail "no state message tells why job $job failed"
    grep -q -F "[Job $job] $message" "$T/log/error_log" ||
        fail "the state message '$message' is not the filter's ERROR line"
    grep -q -E "^E .*\[Job $job\] " "$T/log/error_log" || fail "the filter logged no ERROR line"
}

# page_total QUEUE ID: the impressions of the job in the page log, where the scheduler
# writes one line per job with their total.
page_total() { sed -n "s/^$1 [^ ]* $2 \[[^]]*\] total \([0-9]*\) .*/\1/p" "$T/log/page_log"; }

# One impression per card side: a duplex card counts two, a simplex card one.
case_page_accounting() {
    local duplex simplex
    duplex=$(print_card duplex 122 "$E2E_PDF2" -o DualSidePrinting=Duplex) || exit 1
    simplex=$(print_card simplex 120 "$E2E_PDF") || exit 1
    expect_eq "$(job_attr "$duplex" job-impressions-completed)" 2 "impressions of the duplex card"
    expect_eq "$(job_attr "$simplex" job-impressions-completed)" 1 "impressions of the simplex card"
    expect_eq "$(page_total duplex "$duplex")" 2 "page log of the duplex card"
    expect_eq "$(page_total simplex "$simplex")" 1 "page log of the simplex card"
}

# More cases, one file per area; each file's cases are listed in its .cmake twin.
for f in "$HERE"/cases/*.sh; do
    [ -e "$f" ] || continue
    # shellcheck source=/dev/null
    . "$f"
done

declare -F "case_$CASE" >/dev/null || fail "no such case"
make_instance
start_cupsd
"case_$CASE"
echo "PASS ($CASE)"
