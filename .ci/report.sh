# Sourced by the CI scripts, so that they all report alike.
#
#   item NAME COMMAND...   runs COMMAND in a subshell with errexit, then prints
#                          "NAME: exit N after S s"; a failing NAME is noted. With ITEM_LOG=1 the
#                          command's output goes to a log instead: on success only its lines
#                          "info: ..." are shown, on failure its last 40 lines.
#   finish SCRIPT TEXT     ends the script: "SCRIPT: FAILED: NAME..." on standard error and exit
#                          status 1 when an item failed, else "SCRIPT: TEXT".
failed_items=()
item() {
    local name=$1 start=$SECONDS status log
    shift
    log=$(mktemp)
    set +e
    if [ "${ITEM_LOG:-0}" = 1 ]; then
        (set -e; "$@") >"$log" 2>&1
    else
        (set -e; "$@")
    fi
    status=$?
    set -e
    echo "$name: exit $status after $((SECONDS - start)) s"
    if [ "${ITEM_LOG:-0}" = 1 ]; then
        if [ "$status" -eq 0 ]; then
            sed -n 's/^info: /    /p' "$log"
        else
            tail -n 40 "$log" | sed 's/^/    | /'
        fi
    fi
    rm -f "$log"
    [ "$status" -eq 0 ] || failed_items+=("$name")
}
finish() {
    if [ ${#failed_items[@]} -gt 0 ]; then
        echo "$1: FAILED: ${failed_items[*]}" >&2
        exit 1
    fi
    echo "$1: $2"
}
