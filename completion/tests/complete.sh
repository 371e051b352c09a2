#!/bin/bash
# Drives the completion as readline does, in this bash: splits LINE into
# COMP_WORDS as readline would (at blanks, and around "=" where
# COMP_WORDBREAKS holds it), the last word being the one completed, calls
# the function that `complete -p` names for the program, and compares
# COMPREPLY, sorted, with the words expected.
#
#   complete.sh MODE SOURCE 'EXPECTED WORDS' 'LINE' [keep-equals]
#
# EXPECTED is (none) where nothing may be offered.
# MODE plain: SOURCE is the completion script, sourced alone.
# MODE bash-completion: bash-completion is loaded first, then SOURCE.
# MODE installed: SOURCE is an install prefix; bash-completion loads the
#   program's completion from it, as it does at the first Tab.
# keep-equals: COMP_WORDBREAKS without "=", so "--opt=value" is one word.
#
# It runs in a directory of its own with a few files, and TZDIR names a zone
# directory of its own; exit status 77 where bash-completion is needed and
# not installed.
set -u
mode=$1 source=$2 expected=$3 line=$4 split=${5:-split-equals}

bash_completion=/usr/share/bash-completion/bash_completion
if [[ $mode != plain ]]; then
    if [[ ! -r $bash_completion ]]; then
        echo "SKIP: $bash_completion is not there (Debian package bash-completion)"
        exit 77
    fi
    # Where bash-completion looks: nowhere of the user's, and the prefix.
    export BASH_COMPLETION_USER_DIR=/nonexistent
    [[ $mode == installed ]] && export XDG_DATA_DIRS=$source/share
    # shellcheck disable=SC1090
    . "$bash_completion"
fi
if [[ $mode != installed ]]; then
    # shellcheck disable=SC1090
    . "$source"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/zones/{Europe,America,posix,right} "$work"/files/records
for zone in UTC Europe/Paris Europe/Berlin America/New_York posix/UTC right/UTC; do
    printf 'TZif2\0\0\0' >"$work/zones/$zone"
done
printf '# a table beside the zones\n' >"$work"/zones/zone.tab
export TZDIR=$work/zones
cd "$work"/files || exit 2
touch log.json log.raw libexceptionlog.so records/a.hex ./-odd.hex

# The words of the line, as readline splits them.
read -ra blank_split <<<"$line"
[[ $line == *" " ]] && blank_split+=("")
COMP_WORDS=()
for word in "${blank_split[@]}"; do
    while [[ $split == split-equals && $word == *=* ]]; do
        [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
        COMP_WORDS+=("=")
        word=${word#*=}
    done
    [[ -n $word || ${#COMP_WORDS[@]} -eq 0 || ${COMP_WORDS[-1]} != "=" ]] && COMP_WORDS+=("$word")
done
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}

program=${COMP_WORDS[0]}
if [[ $mode == installed ]]; then
    __load_completion "$program" || { echo "bash-completion finds no completion of $program under $source"; exit 1; }
fi
registered=$(complete -p "$program" 2>/dev/null) || { echo "no completion is registered for $program"; exit 1; }
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registered")
[[ -n $function ]] || { echo "the completion of $program calls no function: $registered"; exit 1; }

COMPREPLY=()
"$function" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
actual=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
actual=${actual% }
actual=${actual# }
[[ $expected == "(none)" ]] && expected=""
wanted=$(tr ' ' '\n' <<<"$expected" | LC_ALL=C sort | tr '\n' ' ')
wanted=${wanted% }
wanted=${wanted# }
if [[ $actual != "$wanted" ]]; then
    printf 'line:     %q\nwords:   ' "$line"
    printf ' %q' "${COMP_WORDS[@]}"
    printf '\nexpected: %s\nreplies:  %s\n' "$wanted" "$actual"
    exit 1
fi
