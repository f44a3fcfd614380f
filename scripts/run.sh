#!/usr/bin/env bash
# Installs what the build needs, builds, and runs the library the way the app
# runs it: inside a real JVM, driven by the desktop Java host, which steps
# frames at 60 Hz and prints every host call the library makes.
#   BUILD_DIR  build folder (default: build)
#   any argument goes to the desktop host, e.g. --seconds 10, --script file,
#   --event "30 touch began 1:540:960", --props file, --quiet, --audio,
#   --wav file; a --props, --script or --wav given here replaces the default
#   one. The sound of the run goes to BUILD_DIR/run.wav, or for a script
#   demo-NAME.script (or NAME.script) to BUILD_DIR/run-NAME.wav.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -DTANVEL_BUILD_TESTS=OFF -DTANVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
# The host reads every --script it is given, so the default run's script
# (and its settings) go only when the arguments name no other; the recording
# is named after the last script.
props=(--props host/desktop.properties)
script=(--script host/demo.script)
recording=run
wav_given=no
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --props) props=() ;;
    --script)
      script=()
      name="$(basename "${args[i + 1]:-}" .script)"
      name="${name#demo}"
      name="${name#-}"
      recording="run${name:+-$name}"
      ;;
    --wav) wav_given=yes ;;
  esac
done
wav=()
[[ $wav_given == no ]] && wav=(--wav "$BUILD_DIR/$recording.wav")
exec java -cp "$BUILD_DIR/host/tanvel-host.jar" tanvel.host.Main \
  --lib "$BUILD_DIR/app/libtanvel.so" \
  --assets "$BUILD_DIR/assets" \
  "${props[@]}" "${script[@]}" "${wav[@]}" \
  --seconds 40 "$@"
