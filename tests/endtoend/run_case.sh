#!/usr/bin/env bash
# End-to-end cases: runs the real program headless in a fresh working directory and checks its
# exit code, its log, its screenshot and its error output.
#   run_case.sh <case> <program> <scripts folder>
set -u
case_name="$1"
program="$2"
scripts="$3"
repository="$(cd "$(dirname "$0")/../.." && pwd)"

export SDL_VIDEODRIVER=offscreen KEZ_CLOCK=virtual KEZ_FRAMES="${KEZ_FRAMES:-20}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
    echo "FAILED: $*"
    [ -f system.log ] && { echo "--- system.log"; cat system.log; }
    exit 1
}

settings() { printf '%s\r\n' "$@" > settings.ini; }

# run <expected exit code> [VAR=value...]: runs the program with the command-line arguments in
# `arguments`, keeping its error output in errors.txt.
arguments=()
run() {
    local expected="$1"
    shift
    env "$@" "$program" "${arguments[@]}" > output.txt 2> errors.txt
    local code=$?
    [ "$code" -eq "$expected" ] || fail "exit code $code, expected $expected; errors: $(cat errors.txt)"
}

# png_size <file>: "width height" from the PNG header.
png_size() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$1 is not a PNG"
    local bytes
    bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //')
    set -- $bytes
    echo "$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 )) $(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
}

# expect_lines_in_order <file> <line>...: each line appears whole, after the one before it.
expect_lines_in_order() {
    local file="$1"
    shift
    local rest
    rest=$(tr -d '\r' < "$file")
    for line in "$@"; do
        case "$rest" in
            *"$line"*) rest="${rest#*"$line"}" ;;
            *) fail "missing or out of order in $file: $line" ;;
        esac
    done
}

# expect_reported_once <line>...: each line is in system.log exactly once.
expect_reported_once() {
    for report in "$@"; do
        [ "$(grep -cF "$report" system.log)" -eq 1 ] || fail "not reported exactly once: $report"
    done
}

# expect_log_closed: system.log ends with the console's two closing lines.
expect_log_closed() {
    [ "$(tail -n 2 system.log | tr -d '\r')" = $'Console::DeInit> Closing console\n---------------------------------------------' ] ||
        fail "the log does not end with the console's closing lines"
}

case "$case_name" in
    idle)
        settings bShowAtStartup=0
        run 0
        ;;
    log)
        settings bShowAtStartup=0 bLogFile=1
        run 0
        first=$(cat system.log)
        expect_lines_in_order system.log "Current working directory: $work" "Created Application Object" \
            "Created Window Class" "Created Window" "Initializing graphics" "Created Direct3D" \
            "Console::Init> Opened console for File Output" "Initializing input" "Initializing application" \
            "Console::DeInit> Closing console" "---------------------------------------------"
        [ "$(tail -c 2 system.log | od -An -tx1 | tr -d ' ')" = "0d0a" ] || fail "log lines end with CR LF"
        run 0
        [ "$(head -c ${#first} system.log)" = "$first" ] || fail "the second run did not append"
        [ "$(grep -c "Console::DeInit> Closing console" system.log)" -eq 2 ] || fail "two runs, two endings"
        ;;
    screenshot)
        settings bShowAtStartup=0
        run 0 KEZ_SCREENSHOT="$work/shot.png"
        [ "$(png_size shot.png)" = "800 600" ] || fail "screenshot size $(png_size shot.png)"
        ;;
    fullscreen_toggle)
        # Alt held, Return pressed and held for many frames: one toggle into fullscreen, whose
        # back buffer has the settings' size.
        settings bShowAtStartup=0 width=640 height=480
        run 0 KEZ_INPUT="$scripts/alt_enter.txt" KEZ_SCREENSHOT="$work/shot.png"
        [ "$(png_size shot.png)" = "640 480" ] || fail "after Alt+Enter the back buffer is $(png_size shot.png)"
        ;;
    navigation)
        settings bShowAtStartup=0
        run 0 KEZ_INPUT="$scripts/navigate.txt" KEZ_FRAMES=30
        ;;
    instant_input)
        # Presses let go within the frame they came in: six right clicks, then twenty taps of L,
        # first one a frame (as at 60 frames a second), then seven within each frame (as at 3
        # frames a second, at a tap every 50 ms). Every one counts: six zooms out from 0.01 to
        # 0.64, then twenty notes of that view.
        settings bShowAtStartup=0
        arguments=(--view 0 0 0.01)
        for per_frame in 1 7; do
            rm -f locations.txt
            : > taps.txt
            for tap in $(seq 0 5); do
                frame=$(( 2 + tap / per_frame ))
                printf '%d mouse down 1\n%d mouse up 1\n' "$frame" "$frame" >> taps.txt
            done
            for tap in $(seq 0 19); do
                frame=$(( 30 + tap / per_frame ))
                printf '%d key down 0x26\n%d key up 0x26\n' "$frame" "$frame" >> taps.txt
            done
            run 0 KEZ_INPUT="$work/taps.txt" KEZ_FRAMES=100
            [ -f locations.txt ] || fail "$per_frame a frame: nothing noted"
            [ "$(wc -l < locations.txt)" -eq 20 ] || fail "$per_frame a frame: $(wc -l < locations.txt) notes"
            [ "$(grep -c '^0 0 0\.64' locations.txt)" -eq 20 ] || fail "$per_frame a frame: $(cat locations.txt)"
        done
        ;;
    fast_mode)
        # T switches the fast mode on; the explorer's own file keeps it, the framework's stays.
        settings bShowAtStartup=0
        cp settings.ini settings.before
        run 0 KEZ_INPUT="$scripts/fast_mode.txt" KEZ_FRAMES=3
        [ "$(cat orbisca.ini)" = "$(printf 'fastMode=1\r\ncolouring=range\r\npalette=rainbow\r')" ] ||
            fail "orbisca.ini: $(od -c orbisca.ini | head -3)"
        cmp -s settings.ini settings.before || fail "settings.ini changed"
        ;;
    deep_zoom)
        # Started at a view near c = i, Q zooms past what doubles resolve and A back out; the
        # field is dumped at shutdown: a header line and 512 x 512 counts.
        settings bShowAtStartup=0 bLogFile=1
        arguments=(--view 0 1 1e-9)
        run 0 KEZ_INPUT="$scripts/deep_zoom.txt" KEZ_FRAMES=90 KEZ_DUMP=field.dump
        header=$(head -n 1 field.dump)
        [[ "$header" =~ ^orbisca-dump\ 1\ 0\ 1\ [0-9.e+-]+\ [0-9]+$ ]] || fail "dump header: $header"
        [ "$(stat -c %s field.dump)" -eq $(( ${#header} + 1 + 512 * 512 * 4 )) ] || fail "dump size $(stat -c %s field.dump)"
        grep -qF "The field was written to field.dump." system.log || fail "the dump is not reported"
        ;;
    render)
        # An export without a display or a window: a PNG of the size asked for, never replacing a
        # file; Ctrl+C stops it, leaving nothing or, with --keep-partial, a whole picture.
        mkdir data && cp "$repository/Samples/Orbisca/data/rainbow.png" data/
        arguments=(--render 300 200 out.png --passes 50)
        run 0
        [ "$(png_size out.png)" = "300 200" ] || fail "out.png is $(png_size out.png)"
        grep -qF "Orbisca: out.png written (300 x 200" errors.txt || fail "not reported: $(cat errors.txt)"
        cp out.png out.before
        run 1
        grep -qF "out.png exists; an export never replaces a file" errors.txt || fail "no message: $(cat errors.txt)"
        cmp -s out.png out.before || fail "out.png was replaced"
        # Ctrl+C and SIGTERM at a moment of the passes (a 4096 x 4096 export until settled) or of
        # the colouring and the PNG (an 8192 x 8192 one of one pass): 128 + the signal, no temporary
        # file left, and with --keep-partial a whole picture. An export that finished before the
        # signal came (a fast machine) must have written its picture.
        delay=0
        for signal in INT TERM; do
            for export in passes picture; do
                for keep in no yes; do
                    rm -f big.png
                    if [ "$export" = passes ]; then
                        arguments=(--render 4096 4096 big.png --until-settled) size="4096 4096" wait_for=0.3
                    else
                        arguments=(--render 8192 8192 big.png --passes 1) size="8192 8192" wait_for=0.8
                    fi
                    [ "$keep" = yes ] && arguments+=(--keep-partial)
                    "$program" "${arguments[@]}" 2> errors.txt &
                    exporter=$!
                    for _ in $(seq 200); do grep -qF "Ctrl+C stops" errors.txt && break; sleep 0.05; done
                    delay=$((delay + 1))
                    sleep "$wait_for"
                    sleep "0.$((delay % 4 * 2))"
                    kill -"$signal" "$exporter"
                    wait "$exporter"
                    code=$?
                    expected=$([ "$signal" = INT ] && echo 130 || echo 143)
                    [ "$code" -eq "$expected" ] || [ "$code" -eq 0 ] ||
                        fail "exit code $code after SIG$signal, expected $expected: $(cat errors.txt)"
                    leftovers=$(find . -name '*.part' -o -name '.orbisca-probe-*')
                    [ -z "$leftovers" ] || fail "left behind after SIG$signal: $leftovers"
                    if [ "$keep" = yes ] || [ "$code" -eq 0 ]; then
                        [ "$(png_size big.png)" = "$size" ] || fail "the picture is $(png_size big.png)"
                    else
                        [ ! -e big.png ] || fail "big.png written without --keep-partial"
                        grep -qF "nothing was written" errors.txt || fail "no message: $(cat errors.txt)"
                    fi
                done
            done
        done
        # The tile in progress is kept: one tile stopped midway is a picture, not a black square
        # (which compresses to under 4 kilobytes). Most points escape within a few dozen steps;
        # the needle and the minibrot on it keep the deep passes going.
        arguments=(--render 512 512 one.png --passes 2000000000 --keep-partial
                   --view -1.99990000551853827867722495218047294 0 3e-14)
        "$program" "${arguments[@]}" 2> errors.txt &
        exporter=$!
        for _ in $(seq 200); do grep -qF "Ctrl+C stops" errors.txt && break; sleep 0.05; done
        sleep 2
        kill -INT "$exporter"
        wait "$exporter"
        [ "$(png_size one.png)" = "512 512" ] || fail "one.png is $(png_size one.png)"
        [ "$(stat -c %s one.png)" -gt 10000 ] || fail "the tile in progress was not kept ($(stat -c %s one.png) bytes)"
        # A destination that cannot be written is refused before any pass, the file named.
        arguments=(--render 4096 4096 missing/dir/x.png)
        run 1
        grep -qF "cannot write missing/dir/x.png: the folder missing/dir does not exist" errors.txt ||
            fail "no message naming the file: $(cat errors.txt)"
        grep -qF "rendering" errors.txt && fail "work began: $(cat errors.txt)"
        arguments=(--render 0 10 x.png)
        run 2
        grep -qF -- "--render: WIDTH \"0\" is not a whole number from 1 to 65536" errors.txt || fail "$(cat errors.txt)"
        ;;
    process_name)
        # Started again for its workers' wait policy, the program keeps its own name.
        settings bShowAtStartup=0 bLogFile=1
        KEZ_FRAMES=100000 "$program" > output.txt 2> errors.txt &
        explorer=$!
        for _ in $(seq 100); do [ -e system.log ] && break; sleep 0.05; done
        sleep 0.3
        name=$(cat "/proc/$explorer/comm")
        kill -TERM "$explorer"
        wait "$explorer"
        expected=$(basename "$program")
        [ "$name" = "${expected:0:15}" ] || fail "the process is named \"$name\", not \"$expected\""
        # So does an export, started again for its workers' brief spin; a policy given stays.
        mkdir data && cp "$repository/Samples/Orbisca/data/rainbow.png" data/
        for policy in "" OMP_WAIT_POLICY=ACTIVE; do
            rm -f errors.txt  # the line looked for must be this run's
            env $policy "$program" --render 512 512 name.png --passes 2000000000 --keep-partial --view -1.99990000551853827867722495218047294 0 3e-14 \
                2> errors.txt &
            exporter=$!
            # Its passes begin only after the second start.
            for _ in $(seq 1200); do grep -qF "Ctrl+C stops" errors.txt && break; sleep 0.05; done
            grep -qF "Ctrl+C stops" errors.txt || { kill -KILL "$exporter"; fail "the export did not begin"; }
            name=$(cat "/proc/$exporter/comm")
            environment=$(tr '\0' '\n' < "/proc/$exporter/environ")
            kill -TERM "$exporter"
            wait "$exporter"
            rm -f name.png
            [ "$name" = "${expected:0:15}" ] || fail "the export is named \"$name\", not \"$expected\""
            spins=$(grep -c "^GOMP_SPINCOUNT=10000$" <<< "$environment")
            if [ -z "$policy" ]; then
                [ "$spins" = 1 ] || fail "the export's workers have no brief spin: $environment"
            else
                [ "$spins" = 0 ] || fail "the given policy was overridden: $environment"
            fi
        done
        ;;
    bad_view)
        # A bad --view stops the program before its window opens, naming the option.
        arguments=(--view 0 1)
        run 2
        grep -qF -- "--view needs RE IM HALF" errors.txt || fail "no message naming --view: $(cat errors.txt)"
        arguments=(--view 0 1x 1e-5)
        run 2
        grep -qF -- "--view: the centre's imaginary part \"1x\" is not a decimal number" errors.txt ||
            fail "no message naming the value: $(cat errors.txt)"
        arguments=(--formula mandelbar)
        run 2
        grep -qF -- "--formula: there is no formula \"mandelbar\"" errors.txt || fail "no message naming --formula"
        arguments=(--julia 3 0)
        run 2
        grep -qF -- "--julia: the Julia constant 3 0 lies farther than 2 from 0" errors.txt || fail "no message naming --julia"
        [ ! -e system.log ] || fail "the program started"
        ;;
    formulas)
        # F takes the Burning Ship (kept in orbisca.ini), L notes it, J with the mouse at the
        # picture's centre takes its Julia set there, L notes that; the dump names both. A second
        # run reads the noted Julia location back whole and shows the same plane and view.
        settings bShowAtStartup=0
        run 0 KEZ_INPUT="$scripts/formulas.txt" KEZ_FRAMES=20 KEZ_DUMP=field.dump
        grep -qF "formula=burning-ship" orbisca.ini || fail "orbisca.ini: $(cat orbisca.ini)"
        [ "$(wc -l < locations.txt)" -eq 2 ] || fail "locations.txt: $(cat locations.txt)"
        [[ "$(sed -n 1p locations.txt)" =~ ^-0\.(3|29999)[0-9]*\ -0\.5[0-9]*\ 1\.8[0-9]*\ formula\ burning-ship$ ]] ||
            fail "first location: $(sed -n 1p locations.txt)"
        noted=$(sed -n 2p locations.txt)
        [[ "$noted" =~ ^0\ 0\ 1.6[0-9]*\ formula\ burning-ship\ julia\ (-?[0-9.e-]+)\ (-?[0-9.e-]+)$ ]] ||
            fail "second location: $noted"
        julia="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
        header=$(head -n 1 field.dump)
        [[ "$header" =~ ^orbisca-dump\ 2\ 0\ 0\ 1.6[0-9]*\ [0-9]+\ burning-ship-julia\ "$julia"$ ]] ||
            fail "dump header: $header (Julia constant $julia)"
        rm orbisca.ini
        read -ra arguments <<< "--view $noted"
        run 0 KEZ_FRAMES=2 KEZ_DUMP=again.dump
        again=$(head -n 1 again.dump)
        [ "$(cut -d' ' -f1-5,7- <<< "$again")" = "$(cut -d' ' -f1-5,7- <<< "$header")" ] ||
            fail "read back: $again, noted: $header"
        ;;
    bad_script)
        settings bShowAtStartup=0
        run 2 KEZ_INPUT="$scripts/bad_line.txt"
        grep -qF "bad_line.txt:2: 'mouse' takes 'move', 'down' or 'up', not 'wiggle'" errors.txt ||
            fail "no message naming the bad line: $(cat errors.txt)"
        ;;
    missing_library)
        # No settings file asks for the dialog; a copy of the program without its resource
        # library beside it cannot show it.
        cp "$program" ./alone
        program="$work/alone"
        run 0
        grep -qF "[Critical error!] Failed to load kezLib data DLL!" errors.txt || fail "no message: $(cat errors.txt)"
        [ ! -e settings.ini ] || fail "settings.ini written"
        ;;
    dialog_unanswered)
        # No settings file shows the dialog; headless and unanswered, it closes as cancelled.
        run 123
        [ ! -e settings.ini ] || fail "settings.ini written"
        ;;
    dialog_cancel)
        printf '0 dialog select 1008 2\n0 dialog click 2\n' > input.txt
        run 123 KEZ_INPUT=input.txt
        [ ! -e settings.ini ] || fail "settings.ini written"
        ;;
    dialog_ok)
        # Choices made in the dialog are written as exactly ten lines and the program starts.
        printf '0 dialog select 1008 2\n0 dialog check 1013 1\n0 dialog click 1014\n0 dialog click 1\n' > input.txt
        run 0 KEZ_INPUT=input.txt
        [ "$(wc -l < settings.ini)" -eq 10 ] || fail "settings.ini has $(wc -l < settings.ini) lines"
        grep -qx $'vpMode=32\r' settings.ini || fail "vpMode not stored: $(cat settings.ini)"
        grep -qx $'bLogFile=1\r' settings.ini || fail "bLogFile not stored"
        grep -qx $'bShowAtStartup=0\r' settings.ini || fail "the click did not uncheck bShowAtStartup"
        expect_lines_in_order system.log "Console::Init> Opened console for File Output" "Initializing application" \
            "Console::DeInit> Closing console"
        ;;
    resources)
        # The system data folder offers a font twice (versions 1 then 2) and a duplicate. The log
        # shows the index lines in scan order, and the run still reaches its frames and a normal
        # shutdown.
        settings bShowAtStartup=0 bLogFile=1
        mkdir -p sys
        printf 'kAsc[systemFont]\nresourceType = font\nresourceVersion = 1\n[dup]\nresourceType=texture\n' > sys/a.kas
        printf 'kAsc[systemFont]\nresourceType = font\nresourceVersion = 2\n[dup]\nresourceType=texture\n' > sys/b.kas
        run 0 kezLibDataDir="$work/sys"
        expect_lines_in_order system.log \
            "Added resource named \"systemFont\", filename \"$work/sys/a.kas\", type Font, version 1." \
            "Added resource named \"dup\", filename \"$work/sys/a.kas\", type Texture, version 0." \
            "Replaced resource by name \"systemFont\", filename \"$work/sys/b.kas\", type Font, version 2." \
            "Warning! Duplicate resources found: Resource name 'dup', type 'Texture', version 0. Using the first encountered resource in file '$work/sys/a.kas', and discarding the second one found in file '$work/sys/b.kas'" \
            "Console::Init> Opened console for File Output" \
            "Console::DeInit> Closing console"
        ;;
    damaged_data)
        # "data" holds, beside good files, damaged ones: a truncated .kbi, a .kbi whose counts and
        # lengths are huge, a .kas with binary bytes, an image whose header gives a wrong size (the
        # palette Orbisca loads), a zero-length file, and two links made here, one pointing
        # nowhere and one leading back up into the folder. The program reports each problem once,
        # with the file's name, and runs its frames to a normal shutdown.
        settings bShowAtStartup=0 bLogFile=1
        ln -s "$repository/systemData" systemData
        cp -r "$repository/tests/endtoend/damaged" data
        ln -s nowhere.kas data/dangling.kas
        mkdir data/sub
        ln -s .. data/sub/up
        run 0 KEZ_SCREENSHOT="$work/shot.png"
        expect_reported_once "File \"data/binary.kas\" is damaged: section 'x' has no valid resource type!" \
            "Couldn't open file \"data/dangling.kas\"!" \
            "File \"data/empty.kas\" is damaged: it is too short to hold a resource file's magic!" \
            "File \"data/huge.kbi\" is damaged: its directory runs past its end!" \
            "D3DXGetImageInfoFromFile('data/rainbow.png', &info) failed" \
            "Directory \"data/sub/up\" leads back into \"data\"; it is skipped." \
            "File \"data/truncated.kbi\" is damaged: its directory runs past its end!" \
            "Added resource named \"goodTexture\", filename \"data/good.kas\", type Texture, version 0." \
            "Added resource named \"good\", filename \"data/good.png\", type Texture, version 0."
        [ "$(png_size shot.png)" = "800 600" ] || fail "no frame was drawn"
        expect_log_closed
        ;;
    shipped_data)
        # With the data we ship: the shared effect compiles and is released at shutdown, the font,
        # the cursor and the palette load, and nothing reports an error.
        settings bShowAtStartup=0 bLogFile=1
        ln -s "$repository/systemData" systemData
        ln -s "$repository/Samples/Orbisca/data" data
        run 0
        expect_lines_in_order system.log "Created effect from file './systemData/shared.fx'" \
            "Texture::Texture(\"systemFont\",\"./systemData/systemFont.png\")" \
            "Texture::Texture(\"cursor\",\"./systemData/cursor.png\")" \
            "Texture::Texture(\"rainbow\",\"data/rainbow.png\")" \
            "Effect::~Effect '_sharedFX'" "Console::DeInit> Closing console"
        ! grep -E "Error|Warning|Failed|couldn't|not known" system.log || fail "the shipped data reports problems"
        ;;
    uncaught_error)
        # A palette that cannot be decoded is no error that ends the run: it is reported and the
        # run goes on. An error that escapes to the entry point after textures are cached (a
        # shared effect whose material parameter has an unknown type, with a screenshot asked
        # for, which reads the device) releases the resources while the device is there, ends
        # with 255 and the error as the log's last line, and never aborts.
        settings bShowAtStartup=0 bLogFile=1
        ln -s "$repository/systemData" systemData
        mkdir data
        head -c 200 "$repository/Samples/Orbisca/data/rainbow.png" > data/rainbow.png
        run 0 KEZ_SCREENSHOT="$work/shot.png"
        grep -qF 'The palette texture "rainbow" cannot be read (Texture load failed!); the picture stays black.' system.log ||
            fail "the damaged palette is not reported"
        ! grep -E "Sanitizer|runtime error" errors.txt || fail "sanitizer report"

        rm -rf data system.log
        ln -s "$repository/Samples/Orbisca/data" data
        mkdir sys
        cp "$repository"/systemData/* sys/
        sed -i 's/texture:DiffuseMap/bogus:DiffuseMap/' sys/sharedFX.kas
        run 255 kezLibDataDir="$work/sys" KEZ_SCREENSHOT="$work/shot.png"
        [ "$(tail -n 1 system.log | tr -d '\r')" = "Uncaught exception '\"Invalid string!\"'!" ] ||
            fail "the error is not the log's last line"
        ! grep -E "Sanitizer|runtime error" errors.txt || fail "sanitizer report"
        ;;
    console_streams)
        # The screen console on a file gets plain text; on a standard output closed at start it is
        # reported missing and every line reaches the log once; on a pipe whose reader has gone
        # the program runs on.
        settings bShowAtStartup=0 bLogScreen=1 bLogFile=1
        run 0
        grep -q "Console::DeInit> Closing console" output.txt || fail "no screen output"
        ! grep -q $'\x1b' output.txt || fail "colour sequences in a file"
        rm system.log
        env "$program" >&- 2> errors.txt
        code=$?
        [ "$code" -eq 0 ] || fail "closed standard output: exit code $code"
        [ "$(grep -c "Console::DeInit> Closing console" system.log)" -eq 1 ] || fail "lines doubled in the log"
        ! grep -q $'\x1b' system.log || fail "colour sequences in the log"
        rm system.log
        "$program" 2> errors.txt | true
        code=${PIPESTATUS[0]}
        [ "$code" -eq 0 ] || fail "closed pipe: exit code $code"
        expect_log_closed
        ;;
    display_lost)
        # The X server goes away under a running program: the loss is reported on stderr and as
        # the log's last line, and the program ends with 255 instead of aborting in Xlib's exit.
        command -v Xvfb > /dev/null || fail "Xvfb is needed (./test installs it)"
        settings bShowAtStartup=0 bLogFile=1
        ln -s "$repository/systemData" systemData
        ln -s "$repository/Samples/Orbisca/data" data
        Xvfb -displayfd 3 -nolisten tcp 3> display.txt 2> /dev/null &
        server=$!
        for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
        [ -s display.txt ] || { kill "$server"; fail "Xvfb did not start"; }
        env -u SDL_VIDEODRIVER DISPLAY=":$(cat display.txt)" KEZ_FRAMES=1000000 "$program" > output.txt 2> errors.txt &
        client=$!
        for _ in $(seq 200); do grep -q "Initializing application" system.log 2> /dev/null && break; sleep 0.1; done
        sleep 1
        kill "$server"
        wait "$client"
        code=$?
        [ "$code" -eq 255 ] || fail "exit code $code, expected 255; errors: $(cat errors.txt)"
        grep -qx "The connection to the display was lost." errors.txt || fail "no message on stderr: $(cat errors.txt)"
        [ "$(tail -n 1 system.log | tr -d '\r')" = "Error: The connection to the display was lost." ] ||
            fail "the loss is not the log's last line"
        ;;
    hostile_files)
        # A named pipe and links to /dev/zero among the data, the palette and the shared effect
        # among them: each is reported by name and skipped (the effect's fallback is used), and the
        # run reaches its frames (a hang fails the timeout).
        settings bShowAtStartup=0 bLogFile=1
        mkdir sys data
        cp "$repository"/systemData/* sys/
        ln -sf /dev/zero sys/shared.fx
        mkfifo data/pipe.kas
        ln -s /dev/zero data/rainbow.png
        ln -s /dev/zero data/zero.kas
        run 0 timeout 60 env kezLibDataDir="$work/sys" KEZ_SCREENSHOT="$work/shot.png"
        expect_reported_once "Couldn't open file \"data/pipe.kas\"!" "Couldn't open file \"data/zero.kas\"!" \
            "Compiling '$work/sys/shared.fx': $work/sys/shared.fx: not a regular file" \
            "D3DXGetImageInfoFromFile('data/rainbow.png', &info) failed"
        [ "$(png_size shot.png)" = "800 600" ] || fail "no frame was drawn"
        expect_log_closed
        ;;
    hostile_hooks)
        # Hook values that cannot be used stop the run before its first frame, naming the hook and
        # the value (exit code 2).
        settings bShowAtStartup=0
        for frames in -1 abc 0 5x 99999999999999999999; do
            run 2 timeout 60 env KEZ_FRAMES="$frames"
            grep -qF "KEZ_FRAMES=$frames: the number of frames must be a whole number from 1 to 2147483647." errors.txt ||
                fail "KEZ_FRAMES=$frames: $(cat errors.txt)"
        done
        mkdir folder
        mkfifo pipe.txt
        for script in folder /dev/zero pipe.txt; do
            run 2 timeout 60 env KEZ_INPUT="$script"
            grep -qF "KEZ_INPUT: cannot read the input script '$script': not a regular file." errors.txt ||
                fail "KEZ_INPUT=$script: $(cat errors.txt)"
        done
        ;;
    hostile_settings)
        # Settings a device cannot use are named on stderr with what to do; a settings file that
        # cannot be replaced (a folder stands where its new copy would be written) stays as it
        # was, the failure is said, and the run goes on with the choices of the dialog.
        for setting in devMode=7 vpMode=5 devOrdinal=99 $'width=-5\r\nbFullscreen=1'; do
            settings bShowAtStartup=0 "$setting"
            run 255
            key="${setting%%=*}"
            grep -qF "The device could not be created with $key=" errors.txt || fail "$key not named: $(cat errors.txt)"
            grep -qF "delete settings.ini" errors.txt || fail "no advice: $(cat errors.txt)"
        done
        settings bShowAtStartup=1 width=800
        cp settings.ini before.ini
        printf '0 dialog click 1\n' > input.txt
        mkdir settings.ini.new
        run 0 KEZ_INPUT=input.txt
        cmp -s settings.ini before.ini || fail "settings.ini changed"
        grep -qF 'The settings could not be saved to "settings.ini" (' errors.txt || fail "not said: $(cat errors.txt)"
        ;;
    screenshot_failures)
        # A screenshot that cannot be written is said on stderr and ends the run with 1; a picture
        # already there stays whole (ulimit -f 1: no file may grow past 1 KiB, less than the picture needs).
        settings bShowAtStartup=0
        run 1 KEZ_SCREENSHOT="$work/missing/shot.png"
        grep -qF "KEZ_SCREENSHOT: could not write '$work/missing/shot.png': No such file or directory" errors.txt ||
            fail "not said: $(cat errors.txt)"
        echo "an older picture" > shot.png
        (ulimit -f 1; run 1 KEZ_SCREENSHOT="$work/shot.png") || exit 1
        [ "$(cat shot.png)" = "an older picture" ] || fail "the older picture was overwritten"
        [ ! -e shot.png.part ] || fail "a partial picture was left"
        grep -qF "KEZ_SCREENSHOT: could not write '$work/shot.png': File too large" errors.txt ||
            fail "not said: $(cat errors.txt)"
        ;;
    soak)
        # A long run on the real clock, driven by a seeded random script (SOAK_SCRIPT names the
        # program that writes it, SOAK_SEED the seed), with the data we ship: it ends normally,
        # without a sanitizer report, and its log ends with the console's closing lines.
        settings bShowAtStartup=0 bLogFile=1
        ln -s "$repository/systemData" systemData
        ln -s "$repository/Samples/Orbisca/data" data
        "$SOAK_SCRIPT" "${SOAK_SEED:-1}" "$KEZ_FRAMES" > soak.txt || fail "no script from $SOAK_SCRIPT"
        echo "$(wc -l < soak.txt) scripted events over $KEZ_FRAMES frames, seed ${SOAK_SEED:-1}"
        run 0 -u KEZ_CLOCK KEZ_INPUT="$work/soak.txt"
        ! grep -E "Sanitizer|runtime error" errors.txt || fail "sanitizer report"
        expect_log_closed
        ;;
    *)
        fail "unknown case $case_name"
        ;;
esac
echo "passed: $case_name"
