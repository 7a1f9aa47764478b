# SPDX-License-Identifier: MIT
# bash completion for quillmoor: its options, the pools after --list, CSV
# files after --import and league files (.LGE in any case) or folders for
# LEAGUE.

# Adds to COMPREPLY the folders and the files ending in ".$1" (any case)
# that start with $2. A name starting with "-" would be read as an option,
# so it is offered only once $3 says "--" has ended them.
_quillmoor_files() {
  local extension=$1 word=$2 options_ended=$3 name
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  for name in $(compgen -f -- "$word"); do
    [[ $name == -* ]] && ((!options_ended)) && continue
    if [[ -d $name || ${name,,} == *."$extension" ]]; then
      COMPREPLY+=("$name")
    fi
  done
}

_quillmoor() {
  local word=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  local options_ended=0 i
  COMPREPLY=()

  # "--list=ro" comes as "--list" "=" "ro" where = breaks words.
  if [[ $word == "=" ]]; then
    previous=${COMP_WORDS[COMP_CWORD - 1]}
    word=
  elif [[ $previous == "=" && COMP_CWORD -ge 2 ]]; then
    previous=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == "--" ]] && options_ended=1
  done

  if ((!options_ended)); then
    case $previous in
      -l | --l | --li | --lis | --list)
        mapfile -t COMPREPLY < <(compgen -W "rookies free-agents" -- "$word")
        return
        ;;
      -i | --i | --im | --imp | --impo | --impor | --import)
        _quillmoor_files csv "$word" 0
        return
        ;;
    esac
    # "--list=ro" as one word, where = does not break words.
    if [[ $word == --l*=* ]]; then
      mapfile -t COMPREPLY < <(compgen -P "${word%%=*}=" -W "rookies free-agents" -- "${word#*=}")
      return
    fi
    if [[ $word == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "--help --version --check --list --import --dry-run --force --" -- "$word")
      return
    fi
  fi
  _quillmoor_files lge "$word" "$options_ended"
}

complete -F _quillmoor quillmoor
