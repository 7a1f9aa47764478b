#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion, loaded as bash-completion loads it and run through
# the function that `complete` registered for quillmoor, on a folder of
# league files in mixed case, other files and a subfolder.
set -uo pipefail
completion=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch -- A.LGE b.lge c.Lge 'd e.LgE' A.PYR notes.txt rookies.csv OLD.CSV -odd.LGE
mkdir games

# Each case: the words on the line (the last is the one being completed),
# a tab, then what must be offered, sorted and separated by spaces.
cases=$(cat <<'CASES'
quillmoor 	A.LGE b.lge c.Lge d e.LgE games
quillmoor A	A.LGE
quillmoor g	games
quillmoor games/	
quillmoor --	-- --check --dry-run --force --help --import --list --version
quillmoor --l	--list
quillmoor --c	--check
quillmoor -	-- --check --dry-run --force --help --import --list --version
quillmoor --list 	free-agents rookies
quillmoor -l r	rookies
quillmoor --list = f	free-agents
quillmoor --list=r	--list=rookies
quillmoor --li=	--li=free-agents --li=rookies
quillmoor --li 	free-agents rookies
quillmoor --list rookies 	A.LGE b.lge c.Lge d e.LgE games
quillmoor --import 	OLD.CSV games rookies.csv
quillmoor -i r	rookies.csv
quillmoor -- -	-odd.LGE
quillmoor --check -- -o	-odd.LGE
CASES
)

bash --norc --noprofile -s "$completion" "$cases" <<'SCRIPT'
completion=$1 cases=$2
source "$completion" || { echo "cannot load $completion"; exit 1; }
registered=$(complete -p quillmoor 2>&1)
function=$(sed -n 's/^complete .*-F \([^ ]*\) .*quillmoor$/\1/p' <<<"$registered")
if [[ -z $function ]]; then
  echo "no completion function registered for quillmoor: $registered"
  exit 1
fi
failed=0
while IFS=$'\t' read -r line expected; do
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  "$function" quillmoor "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ' -)
  got=${got# }
  if [[ $got != "$expected" ]]; then
    echo "'$line': offered [$got], expected [$expected]"
    failed=1
  fi
done <<<"$cases"
exit $failed
SCRIPT
