#!/bin/sh
# Starts an on-screen keyboard for typing into the simulated phone, in the
# background, and ends: with 0 when one runs, otherwise with 1 and the reason
# on standard error, which the simulator shows in a message box.
for keyboard in xvkbd onboard florence matchbox-keyboard; do
    command -v "$keyboard" >/dev/null 2>&1 || continue
    "$keyboard" </dev/null >/dev/null 2>&1 &
    pid=$!
    # A keyboard that cannot open its window ends within a moment.
    sleep 1
    state=$(cut -d ' ' -f 3 "/proc/$pid/stat" 2>/dev/null)
    if [ -n "$state" ] && [ "$state" != Z ]; then
        exit 0
    fi
    echo "$keyboard ended at once." >&2
    exit 1
done
echo "No on-screen keyboard found: install xvkbd, onboard, florence or matchbox-keyboard." >&2
exit 1
