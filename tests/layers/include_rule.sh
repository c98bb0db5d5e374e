#!/usr/bin/env bash
# The layers of src/ include one another in one direction only: every "folder/file.h" that a file
# of a layer includes must belong to that layer or to one the layer may build on. Prints every
# include that breaks the rule and fails when there is one.
set -euo pipefail
src=${1:?usage: include_rule.sh SRC_FOLDER}

declare -A allowed=(
  [base]="base"
  [io]="base io"
  [model]="base model"
  [script]="base model script"
  [format]="base model format"
  [builder]="base io model script format builder"
  [unpack]="base io model script format builder unpack"
  [fix]="base io model script format builder unpack fix"
  [driver]="base io model script format builder driver"
)

broken=0
for layer_path in "$src"/*/; do
  layer=$(basename "$layer_path")
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "src/$layer: a folder the include rule does not know"
    broken=1
    continue
  fi
  while IFS= read -r line; do
    file=${line%%:*}
    included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    case "$included" in */*) ;; *) continue ;; esac
    target=${included%%/*}
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "${file#"$src"/}: includes $included, but $layer may include only: ${allowed[$layer]}"
      broken=1
    fi
  done < <(grep -H -E '^[[:space:]]*#[[:space:]]*include "' "$layer_path"*.h "$layer_path"*.cc 2>/dev/null || true)
done
if [ "$broken" -eq 0 ]; then echo "every include follows the layers"; fi
exit "$broken"
