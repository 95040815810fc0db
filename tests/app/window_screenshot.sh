#!/bin/bash
# The real program in a virtual X server: it starts, "sin(x)" is typed into the
# input line and Enter pressed, the caption must then show the drawing time,
# and a screenshot is saved beside the program (window_screenshot.png).
# usage: window_screenshot.sh path/to/veltrana source-dir
set -u
BIN=$(realpath "$1")
DIR=$(dirname "$BIN")
GRAB="$DIR/vtr_screen_grab"
OUT="$DIR/window_screenshot.png"
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done
[ -x "$GRAB" ] || { echo "FAIL: $GRAB missing"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cat >"$WORK/session.sh" <<SESSION
set -u
cd "$WORK"
unset QT_QPA_PLATFORM
export ASAN_OPTIONS=detect_leaks=0
"$BIN" >"$WORK/out.log" 2>&1 &
pid=\$!
wid=""
for i in \$(seq 1 150); do
  wid=\$(xdotool search --name -- '-Veltrana-' 2>/dev/null | head -1)
  [ -n "\$wid" ] && break
  sleep 0.2
done
if [ -z "\$wid" ]; then echo "FAIL: no window"; kill \$pid; cat "$WORK/out.log"; exit 1; fi
# caption NAME-PATTERN: waits up to 20 s for the caption to match
caption() {
  for i in \$(seq 1 100); do
    name=\$(xdotool getwindowname "\$wid")
    case "\$name" in \$1) return 0 ;; esac
    sleep 0.2
  done
  return 1
}
caption '*Gesamtzeit*' || { echo "FAIL: no first drawing: \$name"; kill \$pid; exit 1; }
# The pointer over the picture adds its coordinates to the caption; the
# drawing after Enter sets the caption anew without them.
eval \$(xdotool getwindowgeometry --shell "\$wid")
xdotool mousemove \$((X + WIDTH / 2)) \$((Y + HEIGHT / 3))
caption '* x: *' || { echo "FAIL: no coordinates in the caption: \$name"; kill \$pid; exit 1; }
xdotool windowfocus --sync "\$wid" 2>/dev/null || xdotool windowfocus "\$wid"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 'sin(x)'
xdotool key Return
ok=""
for i in \$(seq 1 100); do
  name=\$(xdotool getwindowname "\$wid")
  case "\$name" in *' x: '*) ;; *Gesamtzeit*' ms') ok=1; break ;; esac
  sleep 0.2
done
sleep 0.5
"$GRAB" "$OUT"
kill \$pid
wait \$pid 2>/dev/null
if [ -z "\$ok" ]; then echo "FAIL: no drawing time in the caption: \$name"; exit 1; fi
echo "caption: \$name"
SESSION

xvfb-run -a -s "-screen 0 1024x700x24" bash "$WORK/session.sh" || exit 1
[ -s "$OUT" ] || { echo "FAIL: no screenshot"; exit 1; }
echo "screenshot: $OUT"
