#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the library the way the app
# runs it: inside a real JVM, driven by the desktop Java host, which steps
# frames at 60 Hz and prints every host call the library makes.
#   BUILD_DIR  build folder (default: build)
#   any argument goes to the desktop host, e.g. --seconds 10, --script file,
#   --event "30 touch began 1:540:960", --props file, --quiet, --snapshots
#   dir, --window; a --props or --script given here replaces the default one
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DTANVEL_BUILD_TESTS=OFF -DTANVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
# The host reads every --script it is given, so the default run's script
# (and its settings) go only when the arguments name no other. Pictures of
# the screens go into the build folder, one folder per script
# (build/snapshots/demo/, build/snapshots/demo-magic/), unless --snapshots
# names another.
props=(--props host/desktop.properties)
script=(--script host/demo.script)
scriptName=demo
snapshotsGiven=false
# A window run lasts until its window closes, unless --seconds says otherwise.
seconds=(--seconds 40)
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --props) props=() ;;
    --script)
      script=()
      if ((i + 1 < ${#args[@]})); then scriptName="$(basename "${args[i + 1]}" .script)"; fi
      ;;
    --snapshots) snapshotsGiven=true ;;
    --window) seconds=() ;;
  esac
done
snapshots=()
if [ "$snapshotsGiven" = false ]; then
  rm -rf "$BUILD_DIR/snapshots/$scriptName"
  snapshots=(--snapshots "$BUILD_DIR/snapshots/$scriptName")
fi
exec java -cp "$BUILD_DIR/host/tanvel-host.jar" tanvel.host.Main \
  --lib "$BUILD_DIR/app/libtanvel.so" \
  --assets "$BUILD_DIR/assets" \
  "${props[@]}" "${script[@]}" "${snapshots[@]}" \
  "${seconds[@]}" "$@"
