#!/bin/bash
# veltrana --console from outside: lines piped in, exactly one answer line per
# input line, the decimal mode kept from line to line.
# usage: console_cli.sh path/to/veltrana source-dir
set -u
export LC_ALL=C
BIN=$(realpath "$1")
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check "description" input-file expected-file
check() {
  local got="$WORK/got"
  if ! "$BIN" --console <"$2" >"$got" 2>"$WORK/stderr"; then
    fail "$1: exit code not 0"
    return
  fi
  if ! cmp -s "$got" "$3"; then
    fail "$1"
    diff "$3" "$got" | head -n 20
  fi
}

# count "description" input-file: as many answer lines as input lines, exit 0
count() {
  local lines answers
  lines=$(wc -l <"$2")
  if ! "$BIN" --console <"$2" >"$WORK/count_out" 2>"$WORK/stderr"; then
    fail "$1: exit code not 0"
    return
  fi
  answers=$(wc -l <"$WORK/count_out")
  [ "$answers" = "$lines" ] || fail "$1: $lines lines in, $answers answers out"
}

E5='ERROR: 5 Eingabefehler bzgl. der Klammersetzung'
E6='ERROR: 6 Übergabeparameter zum Berechnen des Funktionswertes nicht geeignet.'
E7='ERROR: 7 Das Argument muss eine natürliche Zahl sein'
E14='ERROR: 14 Die Eingabe der Konsole ist leer'

# --- answers -----------------------------------------------------------------
printf '%s\n' \
  'ggt(12;18)+1' 'GGT(12;18)' 'ggt(4;6) @ a comment' '@only a comment' '' '   ' \
  'istprim(7)' 'ggt(ggt(4;6);9)' 'ggt(4;6)+ggt(6;9)' 'ggt(a;4)' 'ggt(12;18' \
  '2X^2 - 3X' 'primzahlliste(2;10)' 'basiswechsel(10;17;100)' 'numint(x^2;0;1;100)' \
  'dezimalbruch(3)' '1/3' '_PI' 'dezimalbruch(0)' '1/3' 'selbsttest(x;9)' >"$WORK/in"
printf '%s\n' \
  '7' '6' '2' "$E14" "$E14" "$E6" \
  'wahr' '1' '5' "$E7" "$E5" \
  '-3*x+2*x^2' '[ 2 3 5 7 ]' '|5|15|' '0,333325' \
  '3' '0,333' '3,14' '0' '1/3' 'selbsttest(x;9)' >"$WORK/want"
check "answers" "$WORK/in" "$WORK/want"

# Carriage returns, a last line without a line end, a NUL byte.
printf '1+1\r\nggt(4;6)' >"$WORK/in"
printf '2\n2\n' >"$WORK/want"
check "line ends" "$WORK/in" "$WORK/want"
printf '1+\0001\n' >"$WORK/in"
count "NUL byte" "$WORK/in"

# --- bad input: one answer line each, no crash ---------------------------------
{
  head -c 100000 /dev/zero | tr '\0' '('; echo 1
  head -c 100000 /dev/zero | tr '\0' '('; echo
  head -c 100000 /dev/zero | tr '\0' ')'; echo
  for i in $(seq 1 20000); do printf 'ggt('; done; echo
  for i in $(seq 1 2000); do printf 'ggt(1;'; done; echo
  for i in $(seq 1 300); do printf 'ggt('; done; printf 1; for i in $(seq 1 300); do printf ';1)'; done; echo
  printf 'entw(x)+'; head -c 50000 /dev/zero | tr '\0' '('; echo
  printf 'selbsttest('; head -c 50000 /dev/zero | tr '\0' ';'; echo
  printf 'dezimalbruch(%s)\n' "$(head -c 5000 /dev/zero | tr '\0' '9')"
} >"$WORK/deep"
count "deep and unbalanced lines" "$WORK/deep"
grep -c "^ERROR: 5 " <("$BIN" --console <"$WORK/deep") | grep -qx 8 || fail "deep lines answer error 5"

head -c 1000000 /dev/zero | tr '\0' '7' >"$WORK/digits"; echo >>"$WORK/digits"
out=$("$BIN" --console <"$WORK/digits" | wc -c)
[ "$out" = 1000001 ] || fail "a megabyte of digits answers itself ($out bytes)"

# Random bytes, line ends taken out and put back every 97 bytes.
awk 'BEGIN { srand(20261213); for (i = 0; i < 300000; i++) { c = int(rand() * 256);
       if (c == 10) c = 32; printf "%c", c; if (i % 97 == 96) printf "\n" } printf "\n" }' \
  >"$WORK/random"
count "random bytes" "$WORK/random"

# --- the shipped reference data through the front door ---------------------------
cp "$SRC/Vergleichsdaten.vdd" "$WORK/"
answer=$(cd "$WORK" && echo 'SELBSTTEST(X;1)' | "$BIN" --console)
case "$answer" in
  "Konsolenausgabe stimmt mit allen Vergleichsdaten überein.   ::   Bearbeitungszeit: "*" ms") ;;
  *) fail "self test on the shipped reference data: $answer" ;;
esac
cmp -s "$SRC/Vergleichsdaten.vdd" "$WORK/Vergleichsdaten.vdd" || fail "mode 1 changed the reference data"

if [ "$failures" != 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "console_cli: all passed"
