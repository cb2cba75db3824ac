# SPDX-License-Identifier: MIT
# bash completion for kvrn: its commands, each command's options, the
# placements of `background`, and PNG files or folders where a file goes.
_kvrn() {
  local cur prev command word
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  local commands="fill mask fade blur stretch background gallery"
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case " $commands " in *" $word "*) command=$word; break ;; esac
  done

  local options
  case $command in
    fill) options="--level --color --rect --mmx --help" ;;
    mask) options="--level --marked --unmarked --mmx --help" ;;
    fade) options="--color --frames --mode --step --mmx --help" ;;
    blur) options="--self --dc --help" ;;
    stretch) options="--size --variant --help" ;;
    background) options="--placement --area --view --color --part --help" ;;
    gallery) options="--help" ;;
    *)
      COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
      return
      ;;
  esac

  case $prev in
    --placement)
      COMPREPLY=($(compgen -W "LeftTop Center LeftBottom RightTop RightBottom LTTile CTile
        LBTile RTTile RBTile LeftTop_NoEveryWindow Center_NoEveryWindow
        LeftBottom_NoEveryWindow RightTop_NoEveryWindow RightBottom_NoEveryWindow
        LTTile_NoEveryWindow CTile_NoEveryWindow LBTile_NoEveryWindow RTTile_NoEveryWindow
        RBTile_NoEveryWindow NoEveryWindow" -- "$cur"))
      return
      ;;
    --mode) COMPREPLY=($(compgen -W "in out" -- "$cur")); return ;;
    --variant) COMPREPLY=($(compgen -W "1 2" -- "$cur")); return ;;
    --level | --color | --rect | --marked | --unmarked | --frames | --step | --self | --size | \
      --area | --view | --part)
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ $command == fade || $command == gallery ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
  else
    COMPREPLY=($(compgen -f -X '!*.[pP][nN][gG]' -- "$cur") $(compgen -d -- "$cur"))
  fi
}
complete -o filenames -F _kvrn kvrn
