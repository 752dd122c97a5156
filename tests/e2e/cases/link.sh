# The link to the printer as the queue shows it: why a bidirectional job waits, and how a
# job that failed on the link is cleared.

# printer_reports QUEUE WORD: the test printer of QUEUE reports WORD (busy, error, full,
# ready) from its next status request on.
printer_reports() { echo "$2" >"$T/out/$1/status"; }

# The printer's state reasons as the scheduler has them, comma-separated.
printer_reasons() {
    timeout 30 ipptool -tv "ipp://$CUPS_SERVER/printers/$1" get-printer-attributes.test \
        2>/dev/null | sed -n 's/^ *printer-state-reasons ([^)]*) = //p'
}

message_is() { [ "$(job_attr "$1" job-printer-state-message)" = "$2" ]; }

# wait_waiting JOB QUEUE MESSAGE REASON: the job's state message becomes MESSAGE, lpstat
# shows it too, and REASON is the only one of ours among the printer's state reasons.
wait_waiting() {
    local job=$1 queue=$2 message=$3 reason=$4 reasons
    wait_for 60 message_is "$job" "$message" ||
        fail "job $job never showed '$message'; it shows '$(job_attr "$job" job-printer-state-message)'"
    timeout 30 lpstat -l -o "$queue" | grep -q -F "$message" || fail "lpstat -l -o does not show '$message'"
    reasons=$(printer_reasons "$queue" | tr ',' '\n' | grep '^com\.zavren\.' | tr '\n' ' ')
    expect_eq "$reasons" "$reason " "printer-state-reasons while '$message'"
}

# A bidirectional job on a printer that is busy, then in error, then full, then ready: the
# queue says why it waits at each step, and once the card is printed nothing of it is left.
case_waiting_messages_bidi() {
    add_queue card 120
    printer_reports card busy
    local job
    job=$(submit card "$E2E_PDF" -o Bidi=True) || exit 1
    wait_waiting "$job" card "Waiting for the printer: busy printing, main status 0x4d000101" \
        com.zavren.printer-busy-report
    printer_reports card error
    wait_waiting "$job" card "Waiting for the printer: in error, error status 0x45001001" \
        com.zavren.printer-error-warning
    printer_reports card full
    wait_waiting "$job" card "Waiting for the printer: no room for a card, remaining buffer 1" \
        com.zavren.printer-full-warning
    printer_reports card ready
    expect_completed "$job"
    expect_eq "$(printer_reasons card)" none "printer-state-reasons after the job"
    job_attr "$job" job-printer-state-message | grep -q '^Waiting' && fail "job $job still says it waits"

    # A job that failed on the link is stopped; the queue goes on with the next job, and
    # cancelling the stopped one clears it, as the README says.
    add_queue noisy 120 garbage
    local failed state next
    failed=$(submit noisy "$E2E_PDF" -o Bidi=True) || exit 1
    state=$(wait_job "$failed" 60) || exit 1
    expect_eq "$state" processing-stopped "state of the job that failed"
    expect_eq "$(job_attr "$failed" job-printer-state-message)" \
        "The printer's status replies are malformed: 3 in a row." "state message of the failed job"
    timeout 30 lpstat -l -o noisy | grep -q -F "Status: The printer's status replies are malformed" ||
        fail "lpstat -l -o does not show why job $failed failed"
    next=$(submit noisy "$E2E_PDF") || exit 1
    expect_completed "$next"
    timeout 30 cancel "noisy-$failed" || fail "cancel noisy-$failed failed"
    wait_for 30 job_done "$failed" || fail "job $failed stayed after cancel"
    expect_eq "$(job_attr "$failed" job-state)" canceled "state after cancel"
    timeout 30 lpstat -o noisy | grep -q . && fail "lpstat -o still lists a job on noisy"
    expect_eq "$(printer_reasons noisy | tr ',' '\n' | grep -c '^com\.zavren\.')" 0 \
        "our reasons left on the failed queue"
    return 0
}
