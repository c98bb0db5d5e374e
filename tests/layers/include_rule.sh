#!/usr/bin/env bash
# The folders of src/ include one another in one direction only: every "folder/file.h" that a
# file of a folder includes must belong to that folder or to one it may build on, and every
# include of ours names its folder. The programs in apps/ may include any library. Prints every
# include that breaks the rule and fails when there is one.
# A program's own files in apps/ (its options and help text) are included by their folder too:
# "kestrune-unpack/options.h", from that program's folder only.
set -euo pipefail
src=${1:?usage: include_rule.sh SRC_FOLDER [APPS_FOLDER]}
apps=${2:-}

# A folder of src/ is a layer; check/ is one layer a subfolder.
core="base io model script format builder"
declare -A allowed=(
  [base]="base"
  [io]="base io"
  [model]="base model"
  [script]="base model script"
  [format]="base model format"
  [builder]="$core"
  # its refusals quote kestrune's report of a script that does not build
  [unpack]="$core cli unpack"
  # what every program shares: the failures arrive as values, the builder's among them
  [cli]="base io cli"
  [machine]="base machine"
  # reading a script builds it as kestrune does, and reports a failure as kestrune does
  [check/inspect]="$core cli check/inspect"
  [check/report]="$core check/inspect check/report"
  [check/jobs]="$core check/inspect check/jobs"
  [check/run]="$core check/inspect check/report check/jobs check/run"
  [check/play]="$core check/inspect check/report check/jobs check/run check/play"
  # songs compared and grouped by the sound report as the check does; a heard loop is confirmed
  # by libgme's rendering
  [check/length]="$core machine check/inspect check/report check/jobs check/run check/play check/length"
  # a snapshot read with libspectrum
  [snapshot]="base snapshot"
  # the rip: the game's machine, the music traced, written as the unpacker writes, proved on
  # the player machine
  [rip]="$core cli unpack machine check/length snapshot rip"
  # the mend: the inspection says what to mend, the unpacker and the builder make the file, the
  # length search times it, the machine and libgme prove it
  [fix]="$core cli unpack machine check/inspect check/report check/jobs check/run check/play check/length fix"
)

# The layer an include or a file belongs to: its first folder, or check/ and its subfolder.
layer_of() {
  case "$1" in
    check/*/*) local rest=${1#check/}; echo "check/${rest%%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

broken=0
includes() {  # FOLDER: "file:line" for every include of ours under it
  grep -rH -E '^[[:space:]]*#[[:space:]]*include "' --include='*.h' --include='*.cc' "$1" || true
}
while IFS= read -r line; do
  file=${line%%:*}
  relative=${file#"$src"/}
  layer=$(layer_of "$relative")
  included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "src/$relative: in a folder the include rule does not know"
    broken=1
    continue
  fi
  target=$(layer_of "$included")
  if [ -z "$target" ]; then
    echo "src/$relative: includes \"$included\", which names no folder"
    broken=1
  elif [[ " ${allowed[$layer]} " != *" $target "* ]]; then
    echo "src/$relative: includes $included, but $layer may include only: ${allowed[$layer]}"
    broken=1
  fi
done < <(includes "$src")
if [ -n "$apps" ]; then
  while IFS= read -r line; do
    file=${line%%:*}
    included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    relative=${file#"$apps"/}
    program=${relative%%/*}
    target=$(layer_of "$included")
    if [ "$target" = "$program" ]; then continue; fi
    if [ -z "$target" ] || [ -z "${allowed[$target]+set}" ]; then
      echo "apps/$relative: includes \"$included\", which is no folder of src/ nor its own"
      broken=1
    fi
  done < <(includes "$apps")
fi
if [ "$broken" -eq 0 ]; then echo "every include follows the layers"; fi
exit "$broken"
