# Copies of two-sided jobs, the standard two-sided options, page accounting, orientation and
# model 350's defaults. Documents: $JOBS_DOCS (made by jobs.cmake next to card2.pdf).
JOBS_DOCS=$(dirname "${E2E_PDF2:-.}")/jobs

# previews QUEUE JOB MODEL: the folder of the job's previews, drawn by zavcp-inspect.
previews() {
    local dir="$T/png/$1-$2"
    rm -rf "$dir" && mkdir -p "$dir"
    "$E2E_INSPECT" --model "$3" --png "$dir" "$T/out/$1/job-$2.bin" >/dev/null ||
        fail "zavcp-inspect cannot draw job $2"
    echo "$dir"
}

# card_pages QUEUE JOB MODEL: each card as the colours of its sides' previews (the page
# colours of pages.ps), e.g. "red+green blue".
card_pages() {
    local dir n card out=""
    dir=$(previews "$@") || exit 1
    for n in $(seq 1 100); do
        [ -f "$dir/card$n-front-preview.png" ] || break
        card=$(python3 "$HERE/corners.py" "$dir/card$n-front-preview.png" | cut -d' ' -f1)
        if [ -f "$dir/card$n-back-preview.png" ]; then
            card+=+$(python3 "$HERE/corners.py" "$dir/card$n-back-preview.png" | cut -d' ' -f1)
        fi
        out+=" $card"
    done
    echo "${out# }"
}

# card_corners QUEUE JOB MODEL: the corner marks of every side, "TL TR BL BR", sides
# separated by " / ".
card_corners() {
    local dir n side out=""
    dir=$(previews "$@") || exit 1
    for n in $(seq 1 100); do
        [ -f "$dir/card$n-front-preview.png" ] || break
        for side in front back; do
            [ -f "$dir/card$n-$side-preview.png" ] &&
                out+=" / $(python3 "$HERE/corners.py" "$dir/card$n-$side-preview.png")"
        done
    done
    echo "${out# / }"
}

# N copies of a P-page two-sided job: N x ceil(P/2) whole cards, each copy on new cards,
# collated or one card after another; one impression per side, one sheet per card.
case_jobs_copies() {
    add_queue card 122
    local row pages collate twosided cards impressions sheets job
    while read -r pages collate twosided cards impressions sheets; do
        [ -n "$pages" ] || continue
        local opts=(-n 2 -o Rbn=YMCK)
        [ "$collate" = on ] || opts+=(-o collate=false)
        case $twosided in
            own) opts+=(-o DualSidePrinting=Duplex) ;;
            *) opts+=(-o "$twosided") ;;
        esac
        job=$(submit card "$JOBS_DOCS/pages$pages.pdf" "${opts[@]}") || exit 1
        expect_completed "$job"
        row="$pages pages, collate $collate, $twosided"
        expect_eq "$(card_pages card "$job" 122)" "${cards//_/ }" "cards of $row"
        expect_eq "$(job_attr "$job" job-impressions-completed)" "$impressions" "impressions of $row"
        # CUPS counts half the impressions of a job with sides=two-sided-* as its sheets.
        if [ "$sheets" != - ]; then
            expect_eq "$(job_attr "$job" job-media-sheets-completed)" "$sheets" "sheets of $row"
        fi
    done <<'TABLE'
1 on  own                         red_red                                     4 -
1 off own                         red_red                                     4 -
2 on  own                         red+green_red+green                         4 -
2 off own                         red+green_red+green                         4 -
3 on  own                         red+green_blue_red+green_blue               8 -
3 off own                         red+green_red+green_blue_blue               8 -
3 off sides=two-sided-short-edge  red+green_red+green_blue_blue               8 4
2 on  Duplex=DuplexNoTumble       red+green_red+green                         4 -
TABLE
    # One copy with sides: the accounting the issue asks for, one sheet and two impressions.
    job=$(submit card "$JOBS_DOCS/pages2.pdf" -o Rbn=YMCK -o sides=two-sided-long-edge) || exit 1
    expect_completed "$job"
    expect_eq "$(card_pages card "$job" 122)" "red+green" "cards of sides=two-sided-long-edge"
    expect_eq "$(job_attr "$job" job-impressions-completed)" 2 "impressions of one two-sided card"
    expect_eq "$(job_attr "$job" job-media-sheets-completed)" 1 "sheets of one two-sided card"
    # The standard option named by the job beats DualSidePrinting.
    job=$(submit card "$JOBS_DOCS/pages2.pdf" -o Rbn=YMCK -o DualSidePrinting=Duplex \
        -o sides=one-sided) || exit 1
    expect_completed "$job"
    expect_eq "$(card_pages card "$job" 122)" "red green" "cards of sides=one-sided over Duplex"
    # A value the PPD does not offer: the job says which one it used instead.
    job=$(submit card "$JOBS_DOCS/pages1.pdf" -o Rbn=Rainbow) || exit 1
    expect_completed "$job"
    expect_eq "$(job_attr "$job" job-printer-state-message)" \
        "This printer offers no Rbn=Rainbow; printing with Rbn=YMCKO." "warning of Rbn=Rainbow"
    expect_eq "$(panels card "$job")" "Yellow Magenta OverCort" "panels of Rbn=Rainbow"
}

# The orientation card's corner marks on the preview, the card as the printer holds it:
# a portrait document upright, a landscape one a quarter clockwise (its top edge on the
# right), whatever orientation option or page size; Rotation turns the sides named by 180°.
# "mixed" is a portrait page and then a landscape one, "ps" the card as PostScript.
case_jobs_orientation() {
    add_queue card 120
    local doc file options expected job
    local up="red green blue yellow" cw="blue red yellow green"
    local half="yellow blue green red" ccw="green yellow red blue"
    while IFS='|' read -r doc options expected; do
        [ -n "$doc" ] || continue
        file=$JOBS_DOCS/orientation-$doc.pdf
        [ "$doc" = ps ] && file=$HERE/orientation.ps
        # shellcheck disable=SC2086
        job=$(submit card "$file" -o Rbn=YMCK $options) || exit 1
        expect_completed "$job"
        expected=$(eval echo "\"$expected\"")
        expect_eq "$(card_corners card "$job" 120)" "$expected" "corners of $doc $options"
    done <<'TABLE'
portrait||$up
landscape||$cw
portrait|-o landscape|$up
landscape|-o landscape|$cw
portrait|-o orientation-requested=4|$up
landscape|-o orientation-requested=4|$cw
portrait|-o orientation-requested=5|$up
landscape|-o orientation-requested=5|$cw
portrait|-o orientation-requested=6|$up
landscape|-o orientation-requested=6|$cw
portrait|-o nolandscape -o orientation-requested=5|$up
portrait|-o PageSize=CR80Rotated|$up
landscape|-o PageSize=CR80Rotated|$cw
portrait|-o PageSize=CR80Rotated -o landscape|$up
landscape|-o PageSize=CR80Rotated -o orientation-requested=4|$cw
mixed|-o orientation-requested=4|$up / $cw
mixed|-o orientation-requested=5|$up / $cw
ps|-o landscape|$up
portrait|-o Rotation=Front|$half
portrait|-o Rotation=Back|$up
landscape|-o Rotation=Both|$ccw
portrait|-o landscape -o Rotation=Front|$half
landscape|-o orientation-requested=4 -o Rotation=Both|$ccw
landscape|-o PageSize=CR80Rotated -o Rotation=Front|$ccw
portrait2|-o DualSidePrinting=Duplex -o Rotation=Back|$up / $half
portrait2|-o sides=two-sided-long-edge -o Rotation=Front|$half / $up
portrait2|-o sides=two-sided-long-edge -o orientation-requested=5 -o Rotation=Back|$up / $half
TABLE
}

# With the shipped defaults model 350 prints the document's colour, where it lies: the
# yellow and cyan panels carry the marks that hold those inks (red, green and yellow; green
# and blue). The panels are read, as the preview also draws the rewritable bitmap.
case_jobs_default_350() {
    local job dir
    job=$(print_card card 350 "$JOBS_DOCS/orientation-portrait.pdf") || exit 1
    panels card "$job" | grep -q '^Yellow Magenta Cyan ' ||
        fail "no colour panels on 350: $(panels card "$job")"
    dir=$(previews card "$job" 350) || exit 1
    expect_eq "$(python3 "$HERE/corners.py" "$dir/card1-front-Yellow.png")" \
        "yellow yellow white yellow" "yellow panel on 350"
    expect_eq "$(python3 "$HERE/corners.py" "$dir/card1-front-Cyan.png")" \
        "white cyan cyan white" "cyan panel on 350"
}
