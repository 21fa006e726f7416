#!/usr/bin/env bash
# The program under a Wayland compositor: a headless sway started (as an
# unprivileged user when this runs as root) and ended by this check, with the
# program installed from the build as a package would install it. The window
# shows with the desktop entry's name as its app id; a service's page opens
# with its key and "заполнить поля" (its key Ctrl+Enter in a field) fills it;
# F3 opens and fills the next service; the window closes cleanly when the
# compositor asks it to. A screenshot (grim) of the second filled form is
# kept in the build folder. Where no compositor can start, the check fails.
# Usage: wayland_session.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package/common.sh"
source "$here/../support/program_run.sh"
build=$(realpath "$1")
trap "exit 143" TERM INT
python=/usr/bin/python3  # Debian's, with the AT-SPI bindings

run_isolated "$@"
make_program_home '[Post]' 'Url=http://blog.example/wayland-post' 'Title=Пост под Wayland' \
  'Description=Проверка заполнения' 'Tags=wayland, sway'
settings="$XDG_CONFIG_HOME/Quillbay/settings.ini"
start_fixture

make_temp_dir dest
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null || fail "cannot install the build"
entries=("$dest"/usr/share/applications/*.desktop)
[ "${#entries[@]}" -eq 1 ] && [ -f "${entries[0]}" ] || fail "expected one desktop entry: ${entries[*]}"
desktop_id=$(basename "${entries[0]}" .desktop)
icon=$(desktop_value "${entries[0]}" Icon)
[ "$icon" = "$desktop_id" ] || fail "the entry's icon \"$icon\" is not its id \"$desktop_id\""
compgen -G "$dest/usr/share/icons/hicolor/*/apps/$desktop_id.*" >/dev/null \
  || fail "no theme icon named $desktop_id"

# The compositor: sway's headless back end with software rendering, no
# input devices and no X server; its sockets in a runtime folder of its own.
# sway refuses to run as root, so then it runs as "nobody"; where this is
# root only inside the namespace that run_isolated made for an ordinary
# user, a user namespace within it gives sway that user's id back.
make_temp_dir compositor
chmod 755 "$compositor"
sway_runtime="$compositor/runtime"
mkdir -m 700 "$sway_runtime"
as_user=()
if [ "$(id -u)" -eq 0 ] && [ "${QB_OUTSIDE_UID:-0}" -ne 0 ]; then
  as_user=(unshare --user --map-user="$QB_OUTSIDE_UID" --map-group="$QB_OUTSIDE_GID")
elif [ "$(id -u)" -eq 0 ]; then
  chown nobody "$sway_runtime"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
cat >"$compositor/config" <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 1280x1024 position 0 0
default_border none
focus_on_window_activation focus
CONFIG
chmod 644 "$compositor/config"
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$compositor" XDG_RUNTIME_DIR="$sway_runtime" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_user[@]}" sway -c "$compositor/config" >"$compositor/sway.log" 2>&1 &
sway_pid=$!
QB_CLEANUPS+=("kill $sway_pid 2>/dev/null; wait $sway_pid 2>/dev/null")
compositor_up() {
  kill -0 "$sway_pid" 2>/dev/null && [ -S "$sway_runtime/wayland-1" ] \
    && compgen -G "$sway_runtime/sway-ipc.*.sock" >/dev/null
}
if ! wait_until 30 compositor_up; then
  echo "--- sway's output:" >&2
  tail -n 20 "$compositor/sway.log" >&2
  fail "no Wayland compositor could start (sway, headless back end)"
fi
export WAYLAND_DISPLAY="$sway_runtime/wayland-1"
SWAYSOCK=$(compgen -G "$sway_runtime/sway-ipc.*.sock")
export SWAYSOCK
echo "sway $(swaymsg -t get_version -r | $python -c 'import json,sys; print(json.load(sys.stdin)["human_readable"])') runs headless"

# A virtual keyboard that stays for the whole check. Each wtype brings a
# keyboard of its own and takes it away when it ends; with no keyboard left
# the seat has none, and the keys of the next wtype reach the program before
# it has bound the new one, so they are lost.
wtype -s 3600000 &
keyboard_pid=$!
QB_CLEANUPS+=("kill $keyboard_pid 2>/dev/null; wait $keyboard_pid 2>/dev/null")
seat_has_keyboard() { swaymsg -t get_seats -r | grep -q '"capabilities": [^0]'; }
wait_until 10 seat_has_keyboard || fail "the virtual keyboard did not come: $(swaymsg -t get_seats -r)"

# A session bus of its own, so that the accessibility bus it starts for the
# program keeps its socket in this check's runtime folder; both end with it.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" &
bus_pid=$!
QB_CLEANUPS+=("pkill -TERM -P $bus_pid 2>/dev/null; kill $bus_pid 2>/dev/null; wait $bus_pid 2>/dev/null")
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
wait_until 10 test -S "$XDG_RUNTIME_DIR/bus" || fail "the session bus did not start"

# The program's window in the compositor's tree: "APP_ID<TAB>TITLE<TAB>FOCUSED".
program_window() {
  swaymsg -t get_tree -r | $python -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]) and node.get("type") == "con":
        print("%s\t%s\t%s" % (node.get("app_id"), node.get("name"), node.get("focused")))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$program_pid"
}
main_window_shown() { [[ "$(program_window)" == *$'\t'*"умный помощник блоггера"$'\t'True ]]; }
marked() { sed -n 's/^Marked=//p' "$settings"; }
marked_is() { [ "$(marked)" = "$1" ]; }
asked_for() { [ -n "$(fixture_paths "$1")" ]; }

unset DISPLAY NO_AT_BRIDGE
GDK_BACKEND=wayland start_program_session "$dest/usr/bin/quillbay"
wait_until 90 main_window_shown || fail "no focused main window under Wayland within 90 s: $(program_window)"
app_id=$(program_window | cut -f1)
echo "the window's app id: $app_id; the desktop entry: $desktop_id.desktop"
[ "$app_id" = "$desktop_id" ] || fail "the app id \"$app_id\" is not the desktop entry's name \"$desktop_id\""

# A service opens with its key; the engine asks the fixture for its page.
# Under Debian 13's sway (1.10) the program never saw a wtype's Alt+1 when
# the modifier came first, however often it was sent: the first event of a
# wtype's new keyboard must be a key. F24 is bound to nothing here.
fixture_control reset >/dev/null
deadline=$((SECONDS + 60))
until wtype -k F24 -M alt 1 -m alt && wait_until 3 asked_for memori.ru; do
  ((SECONDS < deadline)) || fail "memori.ru's page was not asked for within 60 s"
done

# "заполнить поля" from the URL field: the service is filled and ticked,
# which the program keeps in the settings file at once.
"$python" "$QB_TESTS_DIR/fixtures/accessible_tree.py" "$program_pid" 30 --focus URL \
  || fail "the URL field could not be given the focus"
deadline=$((SECONDS + 60))
until wtype -k F24 -M ctrl -k Return -m ctrl && wait_until 3 marked_is memori; do
  ((SECONDS < deadline)) || fail "the fill did not mark memori.ru within 60 s: Marked=$(marked)"
done
# F3: the next service without a tick opens and is filled once loaded.
fixture_control reset >/dev/null
wtype -k F3
wait_until 60 marked_is memori,moemesto || fail "F3 did not fill moemesto.ru: Marked=$(marked)"
asked_for moemesto.ru || fail "F3 filled without moemesto.ru's page being asked for"
shot="$build/quillbay-wayland.png"
grim "$shot" || fail "grim could not take a screenshot"
echo "screenshot under Wayland: $shot"


# The compositor asks the window to close, as its close binding does.
swaymsg "[pid=$program_pid] kill" >/dev/null || fail "sway could not ask the window to close"
expect_clean_end
[ "$(marked)" = memori,moemesto ] || fail "the ticks were not kept at the close: Marked=$(marked)"
echo "under Wayland the window showed as $app_id, filled two services and closed cleanly"
