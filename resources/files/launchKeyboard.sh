#!/bin/sh
# Starts an on-screen keyboard for typing into the simulated phone. The
# simulator runs this script in a process of its own and does not wait.
for keyboard in onboard florence matchbox-keyboard xvkbd; do
    if command -v "$keyboard" >/dev/null 2>&1; then
        exec "$keyboard"
    fi
done
echo "No on-screen keyboard found: install onboard, florence, matchbox-keyboard or xvkbd." >&2
exit 1
