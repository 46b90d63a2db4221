#!/usr/bin/env bash
# bash completion of lr51 as bash itself runs it (complete -p, then the completion
# function on the words of a line), and against lr51's own help: every option a command's
# help names is offered, and every option offered is one the command takes.
#   completion_test.sh LR51_PROGRAM COMPLETION_FILE
set -uo pipefail
lr51=$1
completion=$2
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$completion"
[[ "$(complete -p lr51)" == "complete -F _lr51 lr51" ]] || fail "complete -p lr51: $(complete -p lr51 2>&1)"

# What bash offers for the line, the cursor at its end: "lr51 lo" offers "log".
offered() {
  read -r -a COMP_WORDS <<<"$1"
  [[ "$1" == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$1
  COMP_POINT=${#1}
  COMPREPLY=()
  _lr51
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {  # line, what must be offered
  local got
  got=$(offered "$1")
  [[ "$got" == "$2" ]] || fail "'$1<Tab>' offers '$got', not '$2'"
}
expect "lr51 lo" "log"
expect "lr51 " "convert dark help info list log plot serve stage stats"
expect "lr51 --serial 1A2B4 st" "stage stats"
expect "lr51 serve --l" "--listen"
expect "lr51 serve --listen " ""
expect "lr51 log --c" "--continuous --crlf"
expect "lr51 log --stage " "0 1 2 3 4 5"
expect "lr51 stage " "0 1 2 3 4 5"
expect "lr51 help lo" "log"
expect "lr51 log --re" "--reconnect"
expect "lr51 log --every " ""
expect "lr51 plot --h" "--help --histogram"

for command in list info stage log stats dark convert plot serve; do
  options=$(offered "lr51 $command --")
  # Every long option of the command's help is offered.
  for option in $("$lr51" "$command" --help | grep -o -E -- '--[a-z][a-z-]*' | sort -u); do
    [[ " $options " == *" $option "* ]] || fail "'lr51 $command --<Tab>' does not offer $option of its help"
  done
  # Every option offered is taken: lr51 may refuse its value, never the option.
  for option in $options; do
    err=$("$lr51" "$command" "$option" 2>&1 >/dev/null </dev/null)
    [[ "$err" != *"unknown option"* ]] || fail "lr51 $command offers $option: $err"
  done
done

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "completion: all checks passed"
