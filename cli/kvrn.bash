# SPDX-License-Identifier: MIT
# bash completion for kvrn: its commands, each command's options and the
# values of those that have a fixed set (after "--option " or "--option="),
# and each operand as its command takes it: a PNG file or a folder.

# The operands of a command, in order.
_kvrn_operands() {
  case $1 in
    fill | blur | stretch | background) echo "file file" ;;
    mask) echo "file file file" ;;
    fade) echo "file folder" ;;
    gallery) echo "folder" ;;
  esac
}

# The values an option takes, where they are a fixed set.
_kvrn_values() {
  case $1 in
    --placement)
      echo "LeftTop Center LeftBottom RightTop RightBottom LTTile CTile LBTile RTTile RBTile
        LeftTop_NoEveryWindow Center_NoEveryWindow LeftBottom_NoEveryWindow
        RightTop_NoEveryWindow RightBottom_NoEveryWindow LTTile_NoEveryWindow
        CTile_NoEveryWindow LBTile_NoEveryWindow RTTile_NoEveryWindow RBTile_NoEveryWindow
        NoEveryWindow"
      ;;
    --mode) echo "in out" ;;
    --variant) echo "1 2" ;;
  esac
}

# The options of a command, as its --help lists them.
_kvrn_command_options() {
  case $1 in
    fill) echo "--level --color --rect --mmx --help" ;;
    mask) echo "--level --marked --unmarked --mmx --help" ;;
    fade) echo "--color --frames --mode --step --mmx --help" ;;
    blur) echo "--self --dc --help" ;;
    stretch) echo "--size --variant --help" ;;
    background) echo "--placement --area --view --color --part --help" ;;
    gallery) echo "--help" ;;
  esac
}
_kvrn() {
  local commands="fill mask fade blur stretch background gallery"
  local value_options="--level --color --rect --marked --unmarked --frames --mode --step --self
    --size --variant --placement --area --view --part"
  # bash splits "--mode=in" into "--mode", "=" and "in" where '=' breaks
  # words (its default): join them again, so that the words are as kvrn
  # reads them.
  local words=() i word
  for ((i = 1; i <= COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if ((${#words[@]})) && { [[ $word == = && ${words[-1]} == --* && ${words[-1]} != *=* ]] ||
                             [[ ${words[-1]} == --*= ]]; }; then
      words[-1]+=$word
    else
      words+=("$word")
    fi
  done
  local cur=${words[-1]}
  unset 'words[-1]'

  # The command, then the operands before the word being completed, and
  # whether that word is the value of the option before it.
  local command="" operands=0 value_of="" options_end=""
  for word in "${words[@]}"; do
    if [[ -n $value_of ]]; then
      value_of=""
    elif [[ -z $command ]]; then
      [[ $word == -* ]] || command=$word
    elif [[ -z $options_end && $word == -- ]]; then
      options_end=yes
    elif [[ -z $options_end && $word == -?* ]]; then
      [[ $word != *=* && " ${value_options//$'\n'/ } " == *" $word "* ]] && value_of=$word
    else
      ((operands++))
    fi
  done

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  case " $commands " in *" $command "*) ;; *) return ;; esac

  if [[ -z $value_of && -z $options_end && $cur == --*=* ]]; then
    # "--option=value" as one word: reply in that form, unless bash split
    # the word at '=' and completes the value alone.
    value_of=${cur%%=*}
    cur=${cur#*=}
    local values
    values=$(_kvrn_values "$value_of")
    if [[ ${COMP_WORDS[COMP_CWORD]} == *=* && ${COMP_WORDS[COMP_CWORD]} != = ]]; then
      COMPREPLY=($(compgen -P "$value_of=" -W "$values" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$values" -- "$cur"))
    fi
    return
  fi
  if [[ -n $value_of ]]; then
    COMPREPLY=($(compgen -W "$(_kvrn_values "$value_of")" -- "$cur"))
    return
  fi

  if [[ -z $options_end && $cur == -?* ]]; then
    local options
    options=$(_kvrn_command_options "$command")
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  local kinds=($(_kvrn_operands "$command"))
  case ${kinds[operands]} in
    file) COMPREPLY=($(compgen -f -X '!*.[pP][nN][gG]' -- "$cur") $(compgen -d -- "$cur")) ;;
    folder) COMPREPLY=($(compgen -d -- "$cur")) ;;
  esac
}

complete -o filenames -F _kvrn kvrn
