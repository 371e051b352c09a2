#!/bin/bash
# The option table against what is made of it: the options that the
# completion offers are those that the program's --help lists and those of
# the OPTIONS section of its manual page; every value it offers for an
# option is one that the program takes; --help fits in 80 lines, an
# option's line in two.
#
#   options_match_help.sh SCRIPT 'OPTIONS WITH VALUES' PAGE PROGRAM [EMULATOR...]
#
# PROGRAM runs under EMULATOR where one is given (a cross build).
set -u
script=$1 valued=$2 page=$3 program=$4
shift 4
run=("$@" "$program")
name=${program##*/}

# shellcheck disable=SC1090
. "$script"
function=$(complete -p "$name" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')

# The completion's replies for the words given, the last being completed.
replies()
{
    COMP_WORDS=("$name" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    "$function" "$name" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

status=0
help=$("${run[@]}" --help) || { echo "$name --help failed"; exit 1; }
# Option lines: "  -t, --type TYPE  ..." or "  --plugin PATH  ...", at most 8
# blanks in; the texts below them are further in.
listed=$(grep -E '^ {1,8}-' <<<"$help" | sed -E 's/^ +//; s/(-[A-Za-z]|--[a-z][a-z-]*)(, |$| )/\1\n/g' |
    grep -E '^(-[A-Za-z]|--[a-z][a-z-]*)$' | LC_ALL=C sort -u)
offered=$(replies -)
if [[ $listed != "$offered" ]]; then
    echo "the options of $name --help and of its completion differ (< help, > completion):"
    diff <(echo "$listed") <(echo "$offered")
    status=1
fi

# The manual's OPTIONS: its .TP tags, "\fB\-t\fR, \fB\-\-type\fR \fITYPE\fR".
in_page=$(sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/{n;p}}' "$page" | sed 's/\\f[BIR]//g; s/\\-/-/g' |
    sed -E 's/(-[A-Za-z]|--[a-z][a-z-]*)(, |$| )/\1\n/g' | grep -E '^(-[A-Za-z]|--[a-z][a-z-]*)$' | LC_ALL=C sort -u)
if [[ $in_page != "$offered" ]]; then
    echo "the options of ${page##*/} and of the completion differ (< page, > completion):"
    diff <(echo "$in_page") <(echo "$offered")
    status=1
fi
lines=$(wc -l <<<"$help")
((lines <= 80)) || { echo "$name --help has $lines lines"; status=1; }
# An option's help runs over two lines at most: its first, and one further in.
long=$(awk '/^ {1,8}-/ { n = 0; opt = $0; next } /^ {9,}/ && opt != "" { if (++n > 1) print opt } /^$/ { opt = "" }' <<<"$help")
[[ -z $long ]] || { echo "options whose help is wrapped more than once: $long"; status=1; }
awk '/^ {1,8}-/ && length > 80' <<<"$help" | grep . && { echo "option lines past 80 columns"; status=1; }

for option in $valued; do
    values=$(replies "$option" "")
    [[ -n $values ]] || { echo "no value offered for $option"; status=1; }
    for value in $values; do
        if ! "${run[@]}" "$option" "$value" --help >/dev/null 2>&1; then
            echo "$name does not take $option $value, which the completion offers"
            status=1
        fi
    done
    # The check can tell: a value that is not one fails.
    if "${run[@]}" "$option" no-such-value --help >/dev/null 2>&1; then
        echo "$name takes $option no-such-value: the check above proves nothing"
        status=1
    fi
done
exit $status
