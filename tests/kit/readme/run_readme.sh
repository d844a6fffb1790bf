#!/bin/sh
# Runs every command block of the kit's README, as written, from the release archive
# unpacked into an empty folder, the way the README tells a user:
#   run_readme.sh <mirel3th-VERSION-win32.zip> <work folder>
#
# The README's fenced blocks, by their info string:
#   sh                       run with sh -e in the kit's folder
#   cmd                      run as a batch file by Wine's cmd.exe in the kit's folder,
#                            stopping at the first command that fails
#   cmd second-console       the same, started in the background and left running
#   output                   what the last sh or cmd block printed on standard output
#   output second-console    what the second console printed since it was last shown
#   <anything> untried       not run (no Windows SDK, Visual Studio or MSYS2 here)
#   sh signed                not run: it needs a signed archive, and the signing test
#                            (tests/kit/archive/package_signed.cmake) runs it in one
#   text, c, cpp, cmake, json, ...: not commands
# In an output block, "…" stands for any text within a line. A block without an info
# string fails the test: a reader cannot tell whether it is run.
#
# Wine runs in a new prefix in the work folder, set up only as the README says (its
# blocks make it), with no display and Wine's settings at their defaults.
set -eu
archive=$1
work=$2

fail() { echo "FAILED: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/unpacked" "$work/blocks"
(cd "$work/unpacked" && cmake -E tar xf "$archive") || fail "cannot unpack $archive"
kit=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
[ -f "$kit/README.md" ] || fail "no README.md at the top of $archive"

unset DISPLAY WAYLAND_DISPLAY WINEDEBUG WINEDLLOVERRIDES WINEARCH WINELOADER
unset MIREL3TH_TRACE MIRELCORE_CONFIG MIRELCORE_LOG MIREL_URL_LOG
export WINEPREFIX="$work/wineprefix"
export LC_ALL=C

# Splits the README into blocks/NNN, and lists "NNN <info string>" in blocks/index. A
# fence's indentation (in a list item) is taken off its lines.
awk -v dir="$work/blocks" '
    function flush() { close(file) }
    !inside && /^ *```/ {
        match($0, /^ */); indent = RLENGTH
        info = substr($0, indent + 4); sub(/[ \t]+$/, "", info)
        n++; file = sprintf("%s/%03d", dir, n)
        printf "%03d %s\n", n, info >> (dir "/index")
        printf "" > file
        inside = 1; next
    }
    inside && /^ *```[ \t]*$/ { flush(); inside = 0; next }
    inside {
        line = $0
        for (i = 0; i < indent && substr(line, 1, 1) == " "; i++) line = substr(line, 2)
        print line >> file
    }
    END { if (inside) { print "unclosed block " n > "/dev/stderr"; exit 1 } }
' "$kit/README.md" || fail "cannot read the blocks of $kit/README.md"

# compare EXPECTED ACTUAL: line by line, "…" matching any text within a line.
compare() {
    awk -v expected_file="$1" '
        function wild(e, a,   n, p, i, pos, k, rest, last) {
            n = split(e, p, "…")
            if (n == 1) return e == a
            if (substr(a, 1, length(p[1])) != p[1]) return 0
            pos = length(p[1]) + 1
            for (i = 2; i < n; i++) {
                rest = substr(a, pos); k = index(rest, p[i])
                if (k == 0) return 0
                pos += k - 1 + length(p[i])
            }
            rest = substr(a, pos); last = p[n]
            return length(rest) >= length(last) && substr(rest, length(rest) - length(last) + 1) == last
        }
        BEGIN { while ((getline line < expected_file) > 0) expected[++count] = line }
        { sub(/\r$/, ""); actual[++got] = $0 }
        END {
            bad = got != count
            for (i = 1; i <= count && i <= got; i++) if (!wild(expected[i], actual[i])) { bad = 1; break }
            if (bad) {
                print "the README shows:"; for (i = 1; i <= count; i++) print "  " expected[i]
                print "the commands printed:"; for (i = 1; i <= got; i++) print "  " actual[i]
                exit 1
            }
        }
    ' "$2"
}

# A cmd block as a batch file that stops at the first command that fails. Wine runs
# only in the prefix that the README's own blocks made.
batch() {
    [ -d "$WINEPREFIX" ] || fail "block $number runs under Wine before the README has set Wine up"
    awk '{ print } !/\^$/ { print "@if errorlevel 1 exit /b 1" }' "$1" >"$1.cmd"
}

console2=""
console2_pid=""
shown=0
last_out=""
ran=0
untried=0
signed=0
stop_wine() {
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
    [ -n "$console2_pid" ] && wait "$console2_pid" 2>/dev/null || true
}
trap stop_wine EXIT

while read -r number info; do
    block=$work/blocks/$number
    case "$info" in
    *untried)
        untried=$((untried + 1)) ;;
    "sh signed")
        signed=$((signed + 1)) ;;
    sh)
        echo "== block $number (sh)"; cat "$block"
        (cd "$kit" && sh -e "$block") >"$block.out" 2>"$block.err" </dev/null \
            || { cat "$block.out" "$block.err"; fail "block $number failed"; }
        last_out=$block.out; ran=$((ran + 1)) ;;
    cmd)
        echo "== block $number (cmd)"; cat "$block"
        batch "$block"
        (cd "$kit" && wine cmd /q /c "$(winepath -w "$block.cmd" 2>/dev/null)") >"$block.out" 2>"$block.err" </dev/null \
            || { cat "$block.out" "$block.err"; fail "block $number failed"; }
        last_out=$block.out; ran=$((ran + 1)) ;;
    "cmd second-console")
        echo "== block $number (cmd, in a second console)"; cat "$block"
        [ -z "$console2" ] || fail "block $number: a second console runs already"
        batch "$block"
        console2=$block.out
        (cd "$kit" && exec wine cmd /q /c "$(winepath -w "$block.cmd" 2>/dev/null)") >"$console2" 2>"$block.err" </dev/null &
        console2_pid=$!
        ran=$((ran + 1)) ;;
    output)
        [ -n "$last_out" ] || fail "block $number: output of no command"
        compare "$block" "$last_out" || fail "block $number: other output" ;;
    "output second-console")
        [ -n "$console2" ] || fail "block $number: output of a second console that was never started"
        want=$(wc -l <"$block")
        # The second console prints on its own time: wait until it has said as much, or
        # has ended. The bound is for a broken run only.
        for _ in $(seq 1200); do
            [ "$(tail -c +$((shown + 1)) "$console2" | wc -l)" -ge "$want" ] && break
            kill -0 "$console2_pid" 2>/dev/null || break
            sleep 0.1
        done
        tail -c +$((shown + 1)) "$console2" >"$block.out"
        compare "$block" "$block.out" || fail "block $number: the second console printed other output"
        shown=$(wc -c <"$console2") ;;
    "")
        fail "block $number has no info string: mark it sh, cmd, output, text, ... (see the top of this script)" ;;
    esac
done <"$work/blocks/index"

if [ -n "$console2" ] && [ "$(wc -c <"$console2")" -gt "$shown" ]; then
    echo "the second console printed more than the README shows:"; tail -c +$((shown + 1)) "$console2"
    fail "the README's last output second-console block leaves lines out"
fi
echo "ok: ran $ran command blocks of the README, $untried untried, $signed left to the signing test"
