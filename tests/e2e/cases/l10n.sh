# A user's language: CUPS's web interface shows the PPDs' texts in it, a job sent in it prints
# as in English, and the printer application's pages and strings follow the client's language.

# cups_options LANGUAGE QUEUE: the scheduler's page of the queue's default options, as a
# browser in LANGUAGE gets it (the form wants a session cookie, and one posted with it).
cups_options() {
    python3 -c 'import sys, urllib.request
form = ("org.cups.sid=0123456789abcdef&OP=set-printer-options&PRINTER_NAME=" + sys.argv[3]).encode()
request = urllib.request.Request(sys.argv[2], form, headers={
    "Accept-Language": sys.argv[1], "Cookie": "org.cups.sid=0123456789abcdef"})
sys.stdout.buffer.write(urllib.request.urlopen(request, timeout=30).read())' \
        "$1" "http://$CUPS_SERVER/admin/" "$2"
}

# submit_in LOCALE: the id of a two-sided job sent by lp in LOCALE, once it has completed.
submit_in() {
    local out
    out=$(LANG=$1 timeout 60 lp -d card -o DualSidePrinting=Duplex -o Rbn=YMCK -o Erase=ISO \
        -o EraseBack=Magnetic "$E2E_PDF2") || fail "lp in $1 refused the job"
    # "request id is card-3 (1 file(s))", "Anfrage-ID ist card-3 (1 Datei(en))"
    out=$(grep -o 'card-[0-9]*' <<<"$out")
    expect_completed "${out#card-}"
    echo "${out#card-}"
}

# The option and choice texts of the default options page are the PPD's translations for the
# browser's language; the same job prints the same cards whether it was sent in German or in
# English, with the filters run in German.
case_ppd_languages() {
    add_queue card 350
    # The scheduler's web interface, off for the other cases, on for this one.
    sed -i 's/^WebInterface No$/WebInterface Yes/' "$T/etc/cupsd.conf"
    kill -HUP "$CUPSD_PID"
    wait_for 20 cups_options en card >/dev/null 2>&1 || fail "the web interface does not answer"
    local language text
    while read -r language text; do
        [ -n "$language" ] || continue
        cups_options "$language" card | grep -q -F -e "${text//_/ }" ||
            fail "the default options in $language do not show '${text//_/ }'"
    done <<'TABLE'
de-DE,de <A_NAME="Rbn">Farbband</A>:
de-DE,de VALUE="YMCK-Half">YMCK,_Farbe_auf_halber_Karte<OPTION
de-DE,de Wiederbeschreibbarer_Bereich
fr       <A_NAME="CardType">Type_de_carte</A>:
fr       VALUE="Magnetic">Tout_sauf_la_piste_magnétique<OPTION
es-MX    VALUE="CustomBackMask">Máscara_personalizada_del_reverso
en       <A_NAME="Rbn">Ribbon</A>:
en       VALUE="YMCK-Half">YMCK,_half-card_colour<OPTION
TABLE
    local english german
    english=$(submit_in C) || exit 1
    german=$(submit_in de_DE.UTF-8) || exit 1
    grep -q "\[Job $german\] envp\[[0-9]*\]=\"LANG=de_DE.UTF-8\"" "$T/log/error_log" ||
        fail "the filters of job $german did not run in German"
    [ -s "$T/out/card/job-$english.txt" ] || fail "nothing printed for job $english"
    cmp -s "$T/out/card/job-$english.txt" "$T/out/card/job-$german.txt" ||
        fail "the job sent in German prints otherwise than in English"
}

# web_in LANGUAGE PATH: the application's page at PATH as a browser in LANGUAGE asks for it.
web_in() {
    python3 -c 'import sys, urllib.request
request = urllib.request.Request(sys.argv[2], headers={"Accept-Language": sys.argv[1]})
sys.stdout.buffer.write(urllib.request.urlopen(request, timeout=30).read())' \
        "$1" "http://127.0.0.1:$PAPP_PORT$2"
}

# The defaults page names the vendor attributes and their values in the browser's language,
# with PAPPL's own texts around them, and so does the page of the last card; an IPP client
# finds the strings of its language; one PAPPL has but the PPDs lack reads English.
case_papp_languages() {
    start_app
    add_printer card 350
    local language page text
    while read -r language page text; do
        [ -n "$language" ] || continue
        web_in "$language" "$page" | grep -q -F -e "${text//_/ }" ||
            app_fail "the $page page in $language does not show '${text//_/ }'"
    done <<'TABLE'
de-DE,de;q=0.9 /card/printing <th>Farbband:</th>
de-DE,de;q=0.9 /card/printing <option_value="ymck-half">YMCK,_Farbe_auf_halber_Karte</option>
de-DE,de;q=0.9 /card/printing <th>Rückseite,_wiederbeschreibbarer_Bereich_(gelöscht):</th>
de-DE,de;q=0.9 /card/printing Drucker_Voreinstellungen
fr             /card/printing <option_value="custom-back-mask">Masque_personnalisé_du_verso</option>
es-MX          /card/printing <th>El_panel_negro_recibe:</th>
en             /card/printing <th>Ribbon:</th>
it             /card/printing <th>Ribbon:</th>
it             /card/printing Stampa_di_default
de             /card/card <title>Letzte_Karte_-_card
de             /card/card <p>Noch_keine_Karte_gedruckt.</p>
fr             /card/card <h2>Masques</h2>
es             /card      <a_class="btn"_href="/card/card">Última_tarjeta</a>
en             /card/card <h2>Last_card</h2>
TABLE
    local uri
    uri=$(timeout 30 ipptool -tv -d language=de "$(printer_uri card)" "$HERE/cases/l10n.test" |
        sed -n 's/^ *printer-strings-uri (uri) = //p')
    [[ $uri == http://*:$PAPP_PORT/de.strings ]] || app_fail "printer-strings-uri in German: '$uri'"
    web_in de /de.strings >"$T/de.strings" || app_fail "cannot read $uri"
    grep -q -F -x '"ribbon.k-only" = "Nur K";' "$T/de.strings" ||
        fail "the German strings do not name ribbon k-only"
    finish_app
}
