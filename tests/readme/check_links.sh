#!/bin/sh
# Every relative link of the pages given, [text](target) or a reference
# "[name]: target", outside code, names a file or directory that exists,
# taken from the page's own directory; and a #anchor names a heading of the
# page it points to, as the heading's anchor is made: lower case, ASCII
# punctuation dropped, blanks as hyphens, a repeated one numbered -1, -2...
# Links with a scheme (https:, mailto:) are not followed.
#
#   check_links.sh PAGE...
set -eu
export LC_ALL=C

# The anchors of a page's headings, one a line.
anchors() {
  awk '
    /^ *(```|~~~)/ { fenced = !fenced; next }
    fenced || !/^#+ / { next }
    {
      text = $0
      sub(/^#+ +/, "", text); sub(/ +#* *$/, "", text)
      text = tolower(text)
      punct = "!\"#$%&\047()*+,./:;<=>?@[\\]^`{|}~"
      slug = ""
      for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (index(punct, c) == 0) slug = slug (c == " " ? "-" : c)
      }
      if (slug in seen) { seen[slug]++; print slug "-" seen[slug] }
      else { seen[slug] = 0; print slug }
    }' "$1"
}

# The targets of a page's links, "LINE TARGET" a line. Code spans, which may
# run across the lines of a paragraph, are blanked out first.
links() {
  awk '
    /^ *(```|~~~)/ { fenced = !fenced; next }
    fenced { next }
    /^[ \t]*$/ { code = 0; next }
    {
      n = split($0, part, "`")
      line = ""
      for (i = 1; i <= n; i++) {
        if (i > 1) code = !code
        line = line (code ? "x" : part[i])
      }
      if (match(line, /^ *\[[^]]+\]: +[^ ]+/)) {
        target = substr(line, RSTART, RLENGTH)
        sub(/^ *\[[^]]+\]: +/, "", target)
        print NR, target
      }
      while (match(line, /\]\([^) ]+[) ]/)) {
        target = substr(line, RSTART + 2, RLENGTH - 3)
        print NR, target
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}

list=$(mktemp)
trap 'rm -f "$list"' EXIT
failures=0
checked=0
for page; do
  dir=$(dirname "$page")
  links "$page" >"$list"
  while read -r line target; do
    case $target in
      *:*) continue ;;
    esac
    checked=$((checked + 1))
    path=${target%%#*}
    anchor=""
    case $target in
      *#*) anchor=${target#*#} ;;
    esac
    if [ -z "$path" ]; then
      file=$page
    else
      file=$dir/$path
    fi
    if [ ! -e "$file" ]; then
      echo "$page:$line: $target: no file $path"
      failures=$((failures + 1))
      continue
    fi
    if [ -n "$anchor" ]; then
      case $file in
        *.md) ;;
        *)
          echo "$page:$line: $target: an anchor into $path, which is not a page"
          failures=$((failures + 1))
          continue
          ;;
      esac
      if ! anchors "$file" | grep -qxF -- "$anchor"; then
        echo "$page:$line: $target: ${path:-the page} has no heading #$anchor"
        failures=$((failures + 1))
      fi
    fi
  done <"$list"
done
if [ "$failures" -ne 0 ]; then
  echo "$failures of $checked relative links do not resolve"
  exit 1
fi
echo "$checked relative links over $# pages: each resolves"
