#!/bin/sh
# Whether a page of the documentation (README.md, docs/*.md) shows a file
# verbatim: its lines stand together, as a run of lines, somewhere in it.
#
#   readme_shows.sh FILE PAGE
set -eu
awk -v part="$1" '
  BEGIN { while ((getline line < part) > 0) want[n++] = line }
  { have[m++] = $0 }
  END {
    for (i = 0; i + n <= m; i++) {
      for (j = 0; j < n && have[i + j] == want[j]; j++) {}
      if (j == n) exit 0
    }
    exit 1
  }' "$2" || { echo "$2 does not show $1 as it is"; exit 1; }
