# Cases of the filter as a process on a shared server: its log and run-time settings.

# Every log the filter left in the folder the scheduler handed it: whole lines, one job each.
log_lines_whole() {
    local f bad
    for f in "$T"/filterlog/zv_log/*.log; do
        bad=$(grep -a -v -c -E $'^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]{12} \\[[0-9]{4,}\\] LOG_[A-Z]+ .* [A-Za-z0-9_.]+:[0-9]+\r$' "$f")
        [ "$bad" = 0 ] || fail "$bad torn lines in $(basename "$f")"
        # The filter logs from its main thread only, so one job's lines carry one id.
        [ "$(grep -a -o -E '^[^[]*\[[0-9]+\]' "$f" | sed 's/.*\[//' | sort -u | wc -l)" = 1 ] ||
            fail "$(basename "$f") holds the lines of more than one job"
    done
}

# Two queues print at once; every log is whole and one job's, in the folder set with SetEnv,
# and the profiles come from the configuration root set the same way.
case_two_queues_at_once() {
    add_queue one 120
    add_queue two 350
    local jobs=() job i
    for i in 1 2 3; do
        job=$(submit one "$E2E_PDF2" -o DualSidePrinting=Duplex) || exit 1
        jobs+=("$job")
        job=$(submit two "$E2E_PDF" -o Erase=ISO) || exit 1
        jobs+=("$job")
    done
    for job in "${jobs[@]}"; do
        expect_completed "$job"
    done
    [ -f "$T/filterlog/zv_log/cp.log" ] || fail "no log in the folder set with SetEnv"
    log_lines_whole
    if grep -a -q "sRGB.icc' not found" "$T"/filterlog/zv_log/*.log; then
        fail "the profiles were not read from the configuration root set with SetEnv"
    fi
}

# A folder left by a run as root: the jobs, run as the scheduler's user, log to a folder of
# their own beside it and say where.
case_log_folder_of_another_user() {
    # Only a scheduler run as root runs its filters as another user.
    [ "$(id -u)" = 0 ] || return 0
    mkdir -m 755 "$T/filterlog/zv_log"
    local job
    job=$(print_card card 120 "$E2E_PDF") || exit 1
    [ ! -e "$T/filterlog/zv_log/cp.log" ] || fail "job $job wrote into root's folder"
    local own
    own=$(ls -d "$T"/filterlog/zv_log-* 2>/dev/null | head -n 1)
    [ -n "$own" ] && grep -a -q "Finished page 1 " "$own/cp.log" ||
        fail "job $job left no log in a folder of its own"
    grep -q "\[Job $job\] $T/filterlog/zv_log belongs to another user; logging to $own/cp.log." \
        "$T/log/error_log" || fail "job $job did not say where it logs"
}
