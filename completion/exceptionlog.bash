# bash completion of exceptionlog-shell and exceptionlog-view.
#
# Installed as share/bash-completion/completions/exceptionlog-shell and
# .../exceptionlog-view, where bash-completion loads it at the first Tab
# after either program; it may also be sourced on its own. It uses plain
# compgen and none of bash-completion's helpers, so that it completes alike
# with and without bash-completion loaded.
#
# Option values: --type log, report or slots, --input auto, binary, hex or json,
# --fail the shell's failures, --tz the zone names under TZDIR (the C
# library's zone directory, /usr/share/zoneinfo by default); files for the
# options that name one (--plugin, --log, --raw-log, --catalogue) and for
# the viewer's operands.

# Sets cur to the word being completed and opt to the option whose value it
# is, or to empty. "--name=value" comes split at "=" (COMP_WORDBREAKS holds
# "=") or whole; whole, the replies must start with "--name=" again, which
# prefix then holds. assigned is 1 for a value given after "=".
_exceptionlog_words()
{
    cur=${COMP_WORDS[COMP_CWORD]}
    opt="" prefix="" assigned=0
    local prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $cur == = && $prev == -* ]]; then
        opt=$prev cur="" assigned=1
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[COMP_CWORD - 2]} == -* ]]; then
        opt=${COMP_WORDS[COMP_CWORD - 2]} assigned=1
    elif [[ $cur == --*=* ]]; then
        opt=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=} assigned=1
    elif [[ $prev == -* ]]; then
        opt=$prev
    fi
}

# The words of $1 that start with cur.
_exceptionlog_values()
{
    local IFS=$' \t\n'
    # shellcheck disable=SC2207 # the words hold no blanks
    COMPREPLY=($(compgen -W "$1" -- "$cur"))
}

# Files and directories that start with cur.
_exceptionlog_files()
{
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    # shellcheck disable=SC2207 # one name a line
    COMPREPLY=($(compgen -f -- "$cur"))
}

# Zone names that start with cur, a directory at a time: a directory of
# zones ends in "/" and takes no space after it, so that its zones follow.
# Only files that are zones (their data starts with "TZif") are offered;
# the tables beside them, and the posix/ and right/ copies of the whole
# tree, are not.
_exceptionlog_zones()
{
    local dir=${TZDIR:-/usr/share/zoneinfo} path name magic IFS=$'\n'
    COMPREPLY=()
    for path in $(compgen -f -- "$dir/$cur"); do
        name=${path#"$dir"/}
        if [[ -d $path ]]; then
            [[ $name == posix || $name == right ]] && continue
            COMPREPLY+=("$name/")
        elif [[ -f $path && -r $path ]] && read -r -n 4 magic <"$path" 2>/dev/null && [[ $magic == TZif ]]; then
            COMPREPLY+=("$name")
        fi
    done
    for name in "${COMPREPLY[@]}"; do
        [[ $name == */ ]] && compopt -o nospace 2>/dev/null
    done
    return 0
}

_exceptionlog_shell()
{
    local cur opt prefix assigned
    _exceptionlog_words
    case $opt in
    --plugin | --log | --raw-log | --catalogue) _exceptionlog_files ;;
    --fail) _exceptionlog_values "bind send timeout recv-error opcode null-payload" ;;
    --tz) _exceptionlog_zones ;;
    --recv-wait) COMPREPLY=() ;;
    *)
        COMPREPLY=()
        # The shell stand-in takes options only.
        ((assigned)) || _exceptionlog_values "--plugin --log --raw-log --fail --tz --catalogue --note-catalogue --recv-wait --help --version"
        ;;
    esac
    ((${#COMPREPLY[@]})) && [[ -n $prefix ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
    return 0
}

_exceptionlog_view()
{
    local cur opt prefix assigned i
    _exceptionlog_words
    case $opt in
    -t | --type) _exceptionlog_values "log report slots" ;;
    -f | --input) _exceptionlog_values "auto binary hex json" ;;
    --tz) _exceptionlog_zones ;;
    --plugin | --catalogue) _exceptionlog_files ;;
    -s | --stamp | --usec | --tail | --since | --until | --dev-id) COMPREPLY=() ;;
    *)
        COMPREPLY=()
        ((assigned)) && return 0
        # After "--" every word is a file.
        for ((i = 1; i < COMP_CWORD; ++i)); do
            if [[ ${COMP_WORDS[i]} == -- ]]; then
                _exceptionlog_files
                return 0
            fi
        done
        if [[ $cur == -* ]]; then
            _exceptionlog_values "-t --type -s --stamp --usec -f --input --all-slots --tz --utc --catalogue --json --csv
                --no-header --summary --tail --since --until --dev-id --plugin -h --help --version"
        else
            _exceptionlog_files
        fi
        ;;
    esac
    ((${#COMPREPLY[@]})) && [[ -n $prefix ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
    return 0
}

complete -F _exceptionlog_shell exceptionlog-shell
complete -F _exceptionlog_view exceptionlog-view
