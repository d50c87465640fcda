# Sourced by the CI steps: collects the Debian packages a step lacks and installs them.
#
#   need_command CMD PACKAGE   PACKAGE is wanted when CMD is not on the PATH
#   need_file FILE PACKAGE     PACKAGE is wanted when FILE does not exist
#   need_package PACKAGE       PACKAGE is wanted when dpkg does not have it installed
#   install_needed             installs what is wanted (apt-get update first); fails when apt does
missing_packages=()
need_command() { command -v "$1" >/dev/null || missing_packages+=("$2"); }
need_file() { [ -e "$1" ] || missing_packages+=("$2"); }
need_package() {
    local status
    status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) || true
    [[ $status == *' installed' ]] || missing_packages+=("$1")
}
install_needed() {
    [ ${#missing_packages[@]} -gt 0 ] || return 0
    echo "installing: ${missing_packages[*]}"
    apt-get update -qq && apt-get install -y -qq "${missing_packages[@]}" >/dev/null || return
    missing_packages=()
}
