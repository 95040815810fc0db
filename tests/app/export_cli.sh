#!/bin/bash
# veltrana --plot / --list from outside: pictures in each format and size, and
# every failure exits non-zero with a message on standard error while an
# existing output file stays byte-identical.
# usage: export_cli.sh path/to/veltrana source-dir
set -u
export LC_ALL=C
unset XDG_RUNTIME_DIR  # Qt notes its absence; the command must stay quiet
export QT_QPA_PLATFORM=offscreen
BIN=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Bytes at an offset as hex: hexat file offset count
hexat() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }

# ok "description" args...: exit 0, nothing on stdout or stderr
ok() {
  local what=$1
  shift
  if ! "$BIN" "$@" >out.txt 2>err.txt; then
    fail "$what: exit code not 0: $(cat err.txt)"
  elif [ -s out.txt ] || [ -s err.txt ]; then
    fail "$what: unexpected output: $(cat out.txt err.txt)"
  fi
}

# refused "description" expected-exit args...: the given exit code, a
# "veltrana: " message on stderr, and keep.png unchanged.
refused() {
  local what=$1 want=$2
  shift 2
  cp keep.png keep.orig
  "$BIN" "$@" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" = "$want" ] || fail "$what: exit code $rc, expected $want"
  grep -q '^veltrana: ' err.txt || fail "$what: no message on stderr"
  cmp -s keep.png keep.orig || fail "$what: keep.png was changed"
}

# --- successful exports ---------------------------------------------------
ok "png" --plot 'x^2' --out a.png --size 320x200
[ "$(hexat a.png 0 8)" = "89504e470d0a1a0a" ] || fail "png: no PNG signature"
# IHDR width and height, big-endian, with rulers composed around the graph:
# t = round(sqrt(320*200)*0.019041 + 7.2) = 12, so 335 x 215
[ "$(hexat a.png 16 8)" = "0000014f000000d7" ] || fail "png: size is not 335x215 ($(hexat a.png 16 8))"

ok "bmp" --plot 'sin(x)' --out a.BMP --size 64x48
[ "$(hexat a.BMP 0 2)" = "424d" ] || fail "bmp: no BM signature"

ok "jpeg" --plot 'drwint(x^2;1)' --out a.jpeg --size 100x80 --quality 40
[ "$(hexat a.jpeg 0 2)" = "ffd8" ] || fail "jpeg: no JPEG signature"

# Settings file without rulers: the picture is the graph alone.
printf '2012 #RulerMode| -1\n3000 #DrawResX| 50\n3001 #DrawResY| 30\n' >norulers.ini
ok "settings" --plot x --out b.png --settings norulers.ini
[ "$(hexat b.png 16 8)" = "000000320000001e" ] || fail "settings: size is not 50x30"

# A function list with its .vflset companion (no rulers there either).
cat >list.vfl <<'EOF'
new function
5000 #funcString| x
5004 #CurvCol| 255

new function
5000 #funcString| pointcloud(-1|0;2|1;s;l)
EOF
cp norulers.ini list.vflset
ok "list" --list list.vfl --out c.png --size 40x20
[ "$(hexat c.png 16 8)" = "0000002800000014" ] || fail "list: size is not 40x20 (companion settings ignored?)"

# Without --settings, defaults.ini in the working directory counts.
cp norulers.ini defaults.ini
ok "defaults.ini" --plot x --out d.png
[ "$(hexat d.png 16 8)" = "000000320000001e" ] || fail "defaults.ini: size is not 50x30"
rm defaults.ini

# An existing output is replaced by the new picture.
cp a.png keep.png
ok "replace" --plot x --out keep.png --size 20x20 --settings norulers.ini
[ "$(hexat keep.png 16 8)" = "0000001400000014" ] || fail "replace: old picture still there"

# --- failures -------------------------------------------------------------
mkdir sub
printf '2000 #xmin| 3\n2001 #xmax| 3\n' >empty_view.ini
: >empty.vfl
refused "bad term" 1 --plot 'x+' --out keep.png
refused "empty term" 1 --plot '' --out keep.png
refused "bad drwint" 1 --plot 'drwint(;1)' --out keep.png
refused "unknown extension" 2 --plot x --out keep.gif
refused "no extension" 2 --plot x --out keep
refused "quality 0" 2 --plot x --out keep.png --quality 0
refused "quality 101" 2 --plot x --out keep.png --quality 101
refused "quality text" 2 --plot x --out keep.png --quality hoch
refused "size 0" 1 --plot x --out keep.png --size 0x10
refused "size too large" 1 --plot x --out keep.png --size 40000x10
refused "size with rulers too large" 1 --plot x --out keep.png --size 32767x10
refused "size text" 2 --plot x --out keep.png --size gross
refused "size half" 2 --plot x --out keep.png --size 10x
refused "missing out" 2 --plot x
refused "unknown option" 2 --plot x --out keep.png --colour red
refused "missing value" 2 --plot x --out keep.png --size
refused "option twice" 2 --plot x --plot y --out keep.png
refused "plot and list" 2 --plot x --list list.vfl --out keep.png
refused "missing settings" 1 --plot x --out keep.png --settings nosuch.ini
refused "empty view" 1 --plot x --out keep.png --settings empty_view.ini
refused "missing list" 1 --list nosuch.vfl --out keep.png
refused "empty list" 1 --list empty.vfl --out keep.png
mkdir dir.png
refused "output is a directory" 1 --plot x --out dir.png --size 10x10
refused "missing directory" 1 --plot x --out nosuch/a.png --size 10x10
[ -e nosuch ] && fail "missing directory: created"

# --- help -----------------------------------------------------------------
"$BIN" --help >help.txt 2>&1 || fail "help: exit code not 0"
grep -q -- '--plot ITEM --out FILE' help.txt || fail "help: no --plot form"
grep -q -- '--list FILE.vfl --out FILE' help.txt || fail "help: no --list form"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all export command checks passed"
