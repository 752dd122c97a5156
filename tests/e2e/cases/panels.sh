# Which blacks print with the black panel, and the warnings a job shows when its settings
# drop colour. Pixels are read from zavcp-inspect's panel pictures with netpbm.

# ink QUEUE JOB PANEL X Y: how much of the panel's ink the picture shows in the 10 x 10 dots
# from (X, Y) of the card as printed, 0 (none) to 255 (full).
ink() {
    local png="$T/out/$1/png-$2/card1-front-$3.png"
    [ -f "$png" ] || { echo 0; return; }  # a panel without ink is not sent
    pngtopam "$png" | pamcut -left "$4" -top "$5" -width 10 -height 10 | ppmtopgm |
        pamsumm -mean -brief | awk '{ printf "%d", 255 - $1 + 0.5 }'
}

# black_bands QUEUE JOB: for each band of panels-blacks.ps (RGB, grey, K100, rich, navy,
# brown) whether its bar prints in the black panel (K) or not (-), and whether it carries
# colour ink (C) or not (-).
black_bands() {
    local y k c out=""
    mkdir -p "$T/out/$1/png-$2"
    "$E2E_INSPECT" --png "$T/out/$1/png-$2" "$T/out/$1/job-$2.bin" >/dev/null ||
        fail "zavcp-inspect cannot draw job $2"
    for y in 128 295 461 628 795 961; do
        k=$(ink "$1" "$2" Black 170 "$y")
        c=$(($(ink "$1" "$2" Yellow 170 "$y") + $(ink "$1" "$2" Magenta 170 "$y") + \
            $(ink "$1" "$2" Cyan 170 "$y")))
        out+="$([ "$k" -gt 200 ] && echo K || echo -)$([ "$c" -gt 30 ] && echo C || echo -) "
    done
    echo "${out% }"
}

# The job's WARNING lines as the scheduler logged them.
job_warnings() { sed -n "s/^W \[[^]]*\] \[Job $1\] //p" "$T/log/error_log"; }

case_black_extraction_and_panel_warnings() {
    local doc="$T/blacks.pdf" job bands warned
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile="$doc" \
        "$HERE/cases/panels-blacks.ps" || fail "Ghostscript cannot make the black-text PDF"
    add_queue card 120
    # K=100 black reaches the filter as a dark grey: only the tolerant levels take it to K.
    # Dark colours stay in colour at every level.
    local level expected
    for level in Exact:"K- K- -C K- -C -C" Low:"K- K- K- K- -C -C" High:"K- K- K- K- -C -C"; do
        expected=${level#*:}
        level=${level%%:*}
        job=$(submit card "$doc" -o BlackExtraction="$level") || exit 1
        expect_completed "$job"
        bands=$(black_bands card "$job") || exit 1
        expect_eq "$bands" "$expected" "bands of RGB, grey, K100, rich black, navy, brown with $level"
    done

    # A black-only ribbon halftones the page: K=100 black is a dither of dark grey with Exact,
    # solid with a tolerant level.
    local exact low
    exact=$(submit card "$doc" -o Rbn=K-Only) || exit 1
    low=$(submit card "$doc" -o Rbn=K-Only -o BlackExtraction=Low) || exit 1
    expect_completed "$exact"
    expect_completed "$low"
    black_bands card "$exact" >/dev/null && black_bands card "$low" >/dev/null || exit 1
    [ "$(ink card "$exact" Black 170 461)" -lt 250 ] || fail "K=100 black prints solid with Exact"
    expect_eq "$(ink card "$low" Black 170 461)" 255 "K=100 black on K-Only with Low"

    # Colour beyond the half panel is left out, and the job says so.
    job=$(submit card "$doc" -o Rbn=YMCK-Half) || exit 1
    expect_completed "$job"
    warned=$(job_warnings "$job")
    grep -q "^Front: the half-panel ribbon prints colour on 508 of the 1016 rows of the card; [0-9]* more rows that hold colour are left out$" <<<"$warned" ||
        fail "no half-panel warning for job $job: '$warned'"

    # Model 350, colour only, with an erase mask over the whole card: a blank card.
    add_queue rw 350
    job=$(submit rw "$doc" -o Erase=Black -o PrintArea=Colour) || exit 1
    expect_completed "$job"
    warned=$(job_warnings "$job")
    grep -q "^Front: nothing is printed: .*, and PrintArea=Colour writes no rewritable area$" <<<"$warned" &&
        grep -q "^The card is fed and ejected blank" <<<"$warned" ||
        fail "no blank-card warnings for job $job: '$warned'"
    expect_eq "$(panels rw "$job")" "" "panels of the blank card"
    expect_eq "$(job_attr "$job" job-printer-state-message)" \
        "The card is fed and ejected blank: its settings leave nothing to print on it" \
        "the message job $job shows"
}
