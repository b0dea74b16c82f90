#!/usr/bin/env bash
# End to end: installs the build into a scratch prefix, starts that fonaro
# under Xvfb with a contact file on the command line and works it as a user
# does, with X key and mouse events: types into cells with Tab and Enter,
# adds, copies and deletes a row (answering the question with Enter), sorts
# by a column with 排序, saves as TAB through the Save dialog and quits with
# the save question answered No. The saved file must match byte for byte.
#
#   session.sh BUILD_DIR            (runs itself again under xvfb-run)
set -euo pipefail

if [ -z "${FONARO_E2E_INNER:-}" ]; then
  build="$(realpath "$1")"
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup installs it)" >&2; exit 1; }
  done
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
  export FONARO_E2E_INNER=1 FONARO_E2E_SCRATCH="$scratch"
  # A home of its own: no settings, registry file or dialog history of the
  # machine's user come in, none go out.
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_RUNTIME_DIR="$scratch/run"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR
  exec xvfb-run -a -s '-screen 0 1920x1080x24 -nolisten tcp' "$0"
fi

scratch="$FONARO_E2E_SCRATCH"
program="$scratch/prefix/bin/fonaro"
work="$scratch/lists"
mkdir -p "$work"
cd "$work" # the Save dialog starts here
input="$work/contacts.csv"
output="$work/sorted.tab"
printf '"Wang","Fang","","","","","","","","","","","","","","","","","","",""\r\n"Li","Lei","","","","","","","","","","","","","","","","","","",""\r\n' >"$input"
cp "$input" "$work/contacts.orig"

step="start"
pid=""
finish() {
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL at step: $step" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  fi
}
trap finish EXIT

# Waits up to 10 s for a visible window whose whole name is $1; prints its id.
await_window() {
  local id
  id="$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)" || true
  [ -n "$id" ] || { echo "no window named '$1'" >&2; return 1; }
  echo "$id"
}
# Waits until the main window's name is $1.
await_title() {
  for _ in $(seq 100); do
    [ "$(xdotool getwindowname "$main")" = "$1" ] && return 0
    sleep 0.1
  done
  echo "title is '$(xdotool getwindowname "$main")', not '$1'" >&2
  return 1
}
await_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window '$1' stayed open" >&2
  return 1
}
# Clicks command button $1 (0 添加 … 6 排序). The buttons stand 1485 twips
# apart from 60 twips, 1335 wide, 15 twips a pixel at Xvfb's 96 dpi; their
# visible strip ends where the status bar starts, 17 pixels above the bottom.
click_button() {
  local height
  height="$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')"
  xdotool mousemove --window "$main" $((48 + 99 * $1)) $((height - 28)) click 1
  sleep 0.3
}
type_text() { xdotool type --delay 40 "$1"; }
key() { xdotool key --delay 60 "$@"; sleep 0.2; }

step="the window opens with the file"
"$program" "$input" &
pid=$!
main="$(await_window "通讯录---$input")"
sleep 0.5

step="add a row and type into it with Tab and Enter"
click_button 0
type_text Zhao; key Tab
type_text Min; key Tab
type_text Clerk; key Return

step="copy the row and change the copy's first cell"
click_button 4
type_text Chen; key Return

step="delete the first row, answering Yes with Enter"
key Up Up Up
click_button 1
await_window "删除行" >/dev/null
key Return
await_gone "删除行"

step="sort by the first column with 排序"
click_button 6
await_title "请选择列:"
key Up
await_title "通讯录---$input"

step="save as TAB through the Save dialog"
click_button 3
await_window "另存为" >/dev/null
sleep 0.3
type_text "$output"; key Return
await_title "通讯录---$output"

step="quit, answering No to the save question"
click_button 5
await_window "Fonaro" >/dev/null
key n
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "fonaro is still running" >&2; exit 1; fi
wait "$pid" || { echo "fonaro exited with $?" >&2; exit 1; }
pid=""

step="compare the saved file"
tabs() { printf '\t%.0s' $(seq "$1"); }
{
  printf 'Chen\tMin\tClerk%s\r' "$(tabs 18)"
  printf 'Li\tLei%s\r' "$(tabs 19)"
  printf 'Zhao\tMin\tClerk%s\r\n' "$(tabs 18)"
} >"$work/expected.tab"
cmp "$work/expected.tab" "$output" || { od -c "$output" | head -n 20 >&2; exit 1; }
cmp "$work/contacts.orig" "$input" || { echo "the opened file changed" >&2; exit 1; }
step="done"
echo "e2e session ok"
