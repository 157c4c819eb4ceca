#!/usr/bin/env bash
# The main job: on a fresh Debian machine, installs what is missing, builds the
# module and the command-line host, and renders the built-in test signal (4 s
# of a chord and noise bursts) through a few settings into build/demo/, one
# 32-bit float WAV file per setting (44.1 kHz stereo, 6 s with the tail).
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  "") ;;
  *) echo "demo.sh: unknown argument $1" >&2; exit 2 ;;
esac

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vibrolune-host factory_bank
# The factory bank into the install folder of your own VIBROLUNE_HOME (default
# ~/.vibrolune), so that `vibrolune-host render --program N` plays it.
cmake --install build --component factory_bank >/dev/null

tool=build/simhost/tool/vibrolune-host
out=build/demo
mkdir -p "$out"
# The effect keeps its preferences in VIBROLUNE_HOME (default ~/.vibrolune);
# the demo keeps them in the build folder unless told otherwise.
export VIBROLUNE_HOME="${VIBROLUNE_HOME:-$PWD/build/home}"

render() {
  local name=$1; shift
  "$tool" render --test-signal "$out/$name.wav" "$@"
  echo "  $out/$name.wav ($*)"
}

echo "rendering the built-in signal into $out/:"
render dry              --set kWetDry=0
render default
render octave-up        --set kPitchShift=100
render fifth-down-echo  --set kPitchShift=-58.333 --set kDelay=375 --set kFeedback=45
render dark-eighth-echo --set kDelaySynch=1 --set kDelaySynchTime=6 --set kFeedback=60 --set kFreq=1500
render vibrato          --set kMod12=20
render wide-detune      --set kStereoMode=1 --set kPitchShift=4 --set kPitchShift_b=-4
