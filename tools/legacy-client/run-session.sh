#!/bin/sh
# Runs the legacy debugger protocol's real Java client (the public SDK kept
# beside the repository, shared/legacy-client/) through a whole debugging
# session against the built simulator and prints what the client reported at
# each step; exits non-zero when a step failed. Needs a display and the
# debug ports free: run it in a network namespace of its own, for example
#   unshare -rn sh -c 'ip link set lo up; Xvfb :14 & DISPLAY=:14 sh tools/legacy-client/run-session.sh'
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
SDK=${LEGACY_CLIENT_DIR:-$ROOT/../shared/legacy-client}
WORK=$(mktemp -d)
PROGRAM=
trap '[ -z "$PROGRAM" ] || kill "$PROGRAM" 2>/dev/null || true' EXIT
[ -f "$SDK/build.sh" ] || { echo "no SDK at $SDK (set LEGACY_CLIENT_DIR)" >&2; exit 1; }

echo "wire log, client log and the simulator's output: $WORK"
bash "$SDK/build.sh" "$WORK/sdk" > "$WORK/build.log" 2>&1 || { cat "$WORK/build.log" >&2; exit 1; }
CLASSPATH_SDK=$(cat "$WORK/sdk/classpath.txt")
javac -nowarn -cp "$CLASSPATH_SDK" -d "$WORK/driver" "$HERE/LegacyDriver.java" >> "$WORK/build.log" 2>&1 \
    || { cat "$WORK/build.log" >&2; exit 1; }

# The debugged app: a tick every 20 ms through add(); lines 0-based as the
# client counts; later.js loads only when the page is asked to.
mkdir -p "$WORK/app"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<widget xmlns="http://www.w3.org/ns/widgets" id="debugged" version="1.0">' \
    '  <name>Debugged</name>' '  <content src="index.html"/>' '</widget>' > "$WORK/app/config.xml"
printf '%s' '<html><head><title>tick 0</title><script src="main.js"></script></head><body>debugged</body></html>' \
    > "$WORK/app/index.html"
printf 'var counter = 0;\nfunction add(a, b) {\n    var sum = a + b;\n    return sum;\n}\nfunction tick() {\n    var label = "tick ";\n    counter = add(counter, 1);\n    document.title = label + counter;\n}\nsetInterval(tick, 20);\n' \
    > "$WORK/app/main.js"
printf 'function later() {\n    return document.title;\n}\nlater();\n' > "$WORK/app/later.js"

# A home and temporary folder of its own: a simulator already running hands
# a later start over to itself through a socket in the temporary folder.
mkdir -p "$WORK/home" "$WORK/tmp"
HOME="$WORK/home" TMPDIR="$WORK/tmp" KORDANE_HEADLESS_DIALOGS=1 "$ROOT/build/bin/kordane" -f "$WORK/app/config.xml" \
    > "$WORK/kordane.out" 2> "$WORK/kordane.err" &
PROGRAM=$!
i=0
until nc -z 127.0.0.1 9222 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -lt 120 ] || { echo "the simulator's debug port did not open" >&2; tail "$WORK/kordane.err" >&2; exit 1; }
    sleep 1
done
status=0
java -cp "$WORK/driver:$CLASSPATH_SDK" LegacyDriver "$WORK/wire.log" "file://$WORK/app/" 2> "$WORK/client.log" \
    || status=$?
exit "$status"
