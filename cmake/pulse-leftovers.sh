#!/usr/bin/env bash
# pulse-leftovers.sh SINCE DIR...: the folders that the PulseAudio client
# library (which Wine's sound driver loads) made, since the file SINCE was
# written, for programs whose HOME lies in one of the DIRs. Without a runtime
# folder (XDG_RUNTIME_DIR) the library makes one in the temp folder,
# /tmp/pulse-*, and links it from HOME/.config/pulse/MACHINE-runtime: the link
# tells which of the machine's pulse-* folders are a run's own, whatever other
# programs write to /tmp meanwhile. Prints each and exits 1 if there is one.
set -uo pipefail

since=$1
shift
if [ ! -f "$since" ]; then
    echo "pulse-leftovers.sh: no mark of the run's start, $since" >&2
    exit 2
fi
found=0
while IFS= read -r -d '' link; do
    echo "left outside the build tree: $(readlink "$link") (linked from $link)"
    found=1
done < <(find "$@" -path '*/.config/pulse/*-runtime' -type l -newer "$since" -print0 2>/dev/null)
exit "$found"
