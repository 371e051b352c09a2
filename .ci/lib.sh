# Helpers shared by .ci/run and its steps. .ci/run exports them, so a step
# that needs more than the common packages calls need_packages itself.

banner() { printf '\n===== %s =====\n' "$*"; }

# Installs those of the given Debian packages that are not installed yet,
# without asking anything: CI has no terminal and no input.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" </dev/null
}
