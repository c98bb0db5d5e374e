# Prints what zsh's completion offers for the last word of a command line, one match a line, as
# a user's zsh would: an interactive zsh in a pseudo-terminal, compinit with FOLDER first in
# fpath, the line typed and Tab pressed. A compadd of our own, around zsh's, prints each match
# that the completion functions add, between two marker lines.
#   zsh -f zsh_complete.zsh FOLDER DUMP_FILE WORD...
emulate -L zsh
zmodload zsh/zpty || exit 2
local folder=$1 dump=$2
shift 2
local typed=${(j: :)${(q)@[1,-2]}}
[[ -n $@[-1] ]] && typed+=" ${(q)@[-1]}" || typed+=" "

zpty shell zsh -f -i
zpty -w shell "PS1='' PS2='' RPS1=''; unsetopt zle_bracketed_paste 2> /dev/null"
zpty -w shell "fpath=(${(q)folder} \$fpath); autoload -U compinit; compinit -u -d ${(q)dump}"
zpty -w shell 'zstyle ":completion:*" list-grouped false; zstyle ":completion:*" insert-tab false'
zpty -w shell 'kestrune_mark() { print -r -- "<kestrune-${1}>" }'
zpty -w shell 'compprefuncs=(kestrune_mark_begin); comppostfuncs=(kestrune_mark_end)'
zpty -w shell 'kestrune_mark_begin() { kestrune_mark begin }; kestrune_mark_end() { kestrune_mark end }'
# The matches a call adds, gathered by zsh's compadd with -A and then added as they would be
# (the completion functions go on as they do when something was added), printed unquoted.
# Calls that only ask (-O, -A, -D) are zsh's own and go through as they are.
zpty -w shell 'compadd() {
  if [[ ${(j: :)@[1,(i)(-|--)]} == *-[OAD]* ]]; then builtin compadd "$@"; return; fi
  local -a kestrune_hits; builtin compadd -A kestrune_hits "$@"
  local hit; for hit in $kestrune_hits; do print -r -- "<kestrune-hit>${(Q)hit}"; done
  builtin compadd "$@"
}'
zpty -w shell 'bindkey "^I" complete-word; print -r -- "<kestrune-ready>"'

local line state=start
integer deadline=$((SECONDS + 20))
while ((SECONDS < deadline)); do
  if ! zpty -r -t shell line 2> /dev/null; then
    sleep 0.02
    continue
  fi
  line=${${line//$'\r'/}%$'\n'}
  if [[ $state == start && $line == *'<kestrune-ready>'* && $line != *print* ]]; then
    state=typed
    zpty -n -w shell "$typed"$'\t'
  elif [[ $state == typed && $line == *'<kestrune-begin>'* ]]; then
    state=listing
  elif [[ $state == listing && $line == *'<kestrune-hit>'* ]]; then
    print -r -- ${line#*<kestrune-hit>}
  elif [[ $state == listing && $line == *'<kestrune-end>'* ]]; then
    break
  fi
done
zpty -d shell
[[ $state == listing ]] || { print -u2 "zsh_complete: no completion seen for: $typed"; exit 1 }
