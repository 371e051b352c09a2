#!/bin/sh
# Whether README.md shows a file verbatim: its lines stand together, as a
# run of lines, somewhere in the README.
#
#   readme_shows.sh FILE README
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
