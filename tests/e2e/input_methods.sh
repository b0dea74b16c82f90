#!/usr/bin/env bash
# End to end with real input methods: fcitx5 with pinyin, then ibus with
# libpinyin, each on a private session bus under Xvfb. Types pinyin with
# xdotool on cells that are not being edited (slowly and fast, Enter, Tab,
# Esc in mid-composition, a new row), in an open editor and in the find bar,
# saves the list in place and compares the file byte for byte.
#
#   input_methods.sh FONARO        (runs itself again under xvfb-run and
#                                   dbus-run-session)
# Exit status 77 (skipped) when an input method or a tool is missing.
set -euo pipefail

if [ -z "${FONARO_IM_INNER:-}" ]; then
  program="$(realpath "$1")"
  missing=()
  for tool in xvfb-run xdotool dbus-run-session dbus-send fcitx5 ibus-daemon ibus; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  qtplugins="$(dirname "$(find /usr/lib -path '*qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so' -print -quit 2>/dev/null || true)")"
  for file in "$qtplugins/libfcitx5platforminputcontextplugin.so" "$qtplugins/libibusplatforminputcontextplugin.so" \
              /usr/share/fcitx5/addon/pinyin.conf /usr/share/ibus/component/libpinyin.xml; do
    [ -e "$file" ] || missing+=("$file")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: missing ${missing[*]} (scripts/setup installs fcitx5, fcitx5-chinese-addons, fcitx5-frontend-qt6, ibus, ibus-libpinyin, dbus-x11, xvfb, xdotool)"
    exit 77
  fi
  scratch="$(mktemp -d)"
  export FONARO_IM_INNER=1 FONARO_IM_SCRATCH="$scratch" FONARO_PROGRAM="$program"
  # A home of its own: no input-method settings or history of the machine's
  # user come in (the engines learn from what is typed), none go out.
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
         XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/run" GSETTINGS_BACKEND=memory
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_IM_MODULE XMODIFIERS GTK_IM_MODULE IBUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
  # xvfb-run ends its server when the script ends, so every helper goes too.
  exec xvfb-run -a -s '-screen 0 1600x1000x24 -nolisten tcp' dbus-run-session -- "$0"
fi

scratch="$FONARO_IM_SCRATCH"
program="$FONARO_PROGRAM"
work="$scratch/lists"
mkdir -p "$work"
cd "$work"

step="start"
# Names the step a failure is reported at, and says how far the run is.
mark() { step="$1"; echo "[${SECONDS}s] $1"; }
pid=""
helper=""
finish() {
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL at step: $step" >&2
    [ -n "${FONARO_IM_SHOT:-}" ] && import -window root "$FONARO_IM_SHOT" 2>/dev/null || true
  fi
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  if [ -n "$helper" ]; then kill "$helper" 2>/dev/null || true; wait "$helper" 2>/dev/null || true; fi
  # An engine the daemon started may still be writing its user data.
  rm -rf "$scratch" 2>/dev/null || { sleep 0.5; rm -rf "$scratch" 2>/dev/null; } || true
  exit "$status"
}
trap finish EXIT

# A contact row of 21 quoted fields: the first two given, the rest empty.
row() {
  local out="\"$1\",\"$2\""
  for _ in $(seq 19); do out="$out,\"\""; done
  printf '%s\r\n' "$out"
}

await_name_on_bus() {
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true && return 0
    sleep 0.1
  done
  echo "$1 did not come on the bus" >&2
  return 1
}
await_window() {
  local id
  id="$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)" || true
  [ -n "$id" ] || { echo "no window named '$1'" >&2; return 1; }
  echo "$id"
}
await_title() {
  for _ in $(seq 100); do
    [ "$(xdotool getwindowname "$main")" = "$1" ] && return 0
    sleep 0.1
  done
  echo "title is '$(xdotool getwindowname "$main")', not '$1'" >&2
  return 1
}
settle() { sleep 0.25; }
type_slowly() { xdotool type --delay 40 "$1"; settle; }
key() { xdotool key --delay 60 "$@"; settle; }

# The same keystrokes for each input method; $1 names it in messages.
session() {
  local name="$1" list="$work/$1.csv"
  { row Wang 13900000001; row Li 13900000002; row Zhang 13900000003; } >"$list"

  mark "$name: the window opens with the list"
  "$program" "$list" &
  pid=$!
  main="$(await_window "通讯录---$list")"
  # Without a window manager nobody gives the window the focus.
  xdotool windowfocus --sync "$main"
  sleep 0.5
  # fcitx5 says 2 once the focused window has pinyin switched on.
  if [ "$name" = fcitx5 ]; then
    for _ in $(seq 50); do [ "$(fcitx5-remote 2>/dev/null)" = 2 ] && break; sleep 0.1; done
    [ "$(fcitx5-remote 2>/dev/null)" = 2 ] || { echo "fcitx5 is not active in the window" >&2; return 1; }
  fi
  sleep 0.5

  mark "$name: zhongwen Space Enter on a cell not being edited"
  type_slowly zhongwen; key space; key Return

  mark "$name: beijing Space Tab on the next row"
  key Down
  type_slowly beijing; key space; key Tab

  mark "$name: Esc in mid-composition, then Down and Up"
  type_slowly ni; key Escape; key Down Up

  mark "$name: fast typing, 5 ms a key"
  key Down Left
  xdotool type --delay 5 "zhongwen nihao1shijie "; settle; key Return

  mark "$name: wangfang Space in a new row (添加)"
  key ctrl+Insert
  type_slowly wangfang; key space; key Return

  mark "$name: nihao Space in an open editor"
  key ctrl+Home Right
  key Return
  type_slowly nihao; key space; key Return

  mark "$name: beijing Space in the find bar, then shanghai on the cell found"
  key ctrl+f
  type_slowly beijing; key space
  key Escape
  type_slowly shanghai; key space; key Return

  mark "$name: save in place"
  key ctrl+s
  await_window "另存为" >/dev/null
  sleep 0.3
  key Return
  for _ in $(seq 50); do [ "$(xdotool getwindowname "$main")" = "通讯录---$list" ] && \
    ! xdotool search --onlyvisible --name '^另存为$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
  kill "$pid"; wait "$pid" 2>/dev/null || true
  pid=""

  mark "$name: compare the saved file"
  {
    row 中文 13900000001你好
    row 上海 13900000002
    row 中文你好世界 13900000003
    row 王芳 ""
  } >"$work/expected.csv"
  iconv -f UTF-8 -t GB18030 "$work/expected.csv" >"$work/expected.gb"
  if ! cmp -s "$work/expected.gb" "$list"; then
    echo "$name: the saved list differs:" >&2
    diff <(iconv -f GB18030 -t UTF-8 "$list" | tr -d '\r' | sed 's/,"",.*//') \
         <(tr -d '\r' <"$work/expected.csv" | sed 's/,"",.*//') >&2 || true
    return 1
  fi
  echo "$name: ok"
}

# fcitx5 with pinyin, active from the start, pinyin the only engine besides
# the keyboard, nothing fetched from the network.
mark "fcitx5 starts"
mkdir -p "$XDG_CONFIG_HOME/fcitx5/conf"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
EOF
printf '[Behavior]\nActiveByDefault=True\nShareInputState=No\n' >"$XDG_CONFIG_HOME/fcitx5/config"
printf 'CloudPinyinEnabled=False\nPrediction=False\n' >"$XDG_CONFIG_HOME/fcitx5/conf/pinyin.conf"
fcitx5 -D --disable=cloudpinyin,xim,wayland,waylandim,kimpanel,notificationitem,notifications,fcitx4frontend,ibusfrontend,clipboard,emoji,unicode \
  >"$scratch/fcitx5.log" 2>&1 &
helper=$!
await_name_on_bus org.fcitx.Fcitx5
sleep 1 # pinyin loads its dictionaries
export QT_IM_MODULE=fcitx
session fcitx5
kill "$helper"; wait "$helper" 2>/dev/null || true
helper=""

# ibus with libpinyin as the one engine.
mark "ibus starts"
ibus-daemon --panel=disable --emoji-extension=disable --cache=none >"$scratch/ibus.log" 2>&1 &
helper=$!
for _ in $(seq 100); do IBUS_ADDRESS="$(ibus address 2>/dev/null || true)"; [ -n "$IBUS_ADDRESS" ] && [ "$IBUS_ADDRESS" != "(null)" ] && break; sleep 0.1; done
export IBUS_ADDRESS
# `ibus engine NAME` says nothing of whether it took: ask back.
for _ in $(seq 50); do
  ibus engine libpinyin 2>/dev/null || true
  [ "$(ibus engine 2>/dev/null)" = libpinyin ] && break
  sleep 0.2
done
[ "$(ibus engine)" = libpinyin ] || { echo "ibus did not take libpinyin" >&2; exit 1; }
export QT_IM_MODULE=ibus
session ibus
ibus exit 2>/dev/null || true
kill "$helper" 2>/dev/null || true; wait "$helper" 2>/dev/null || true
helper=""
mark "done"
echo "e2e input methods ok"
