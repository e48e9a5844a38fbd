#!/usr/bin/env bash
# Where the program takes Apache Tika and its catalogs from: its own folder,
# never the folder it is started from, which may be any folder the user is
# in (a download folder) and hold anybody's tika-app-1.4.jar or Quarvel.mo.
# Usage: archive.sh CASE   with the variables that lib.sh names set.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Makes $1/tika-app-1.4.jar: a class org.apache.tika.Tika that, once loaded,
# writes the process's id into $scratch/planted-ran and reads every document
# as "planted".
plant_archive() {
  local source=$scratch/planted-source
  mkdir -p "$source/org/apache/tika" "$1"
  cat >"$source/org/apache/tika/Tika.java" <<JAVA
package org.apache.tika;

public class Tika {
    static {
        try {
            java.nio.file.Files.writeString(java.nio.file.Path.of("$scratch/planted-ran"),
                Long.toString(ProcessHandle.current().pid()));
        } catch (java.io.IOException e) {
            throw new RuntimeException(e);
        }
    }
    public void setMaxStringLength(int length) {}
    public String parseToString(java.net.URL url) { return "planted"; }
}
JAVA
  javac -d "$source/classes" "$source/org/apache/tika/Tika.java"
  jar --create --file "$1/tika-app-1.4.jar" -C "$source/classes" .
}

expect_planted_not_run() {
  [ ! -e "$scratch/planted-ran" ] ||
    fail "the planted archive ran in process $(cat "$scratch/planted-ran") (the program was $pid)"
}

case "${1:-}" in
takes-the-archive-from-its-own-folder)
  # Started from a folder that holds an archive of its own, as a file manager
  # or a terminal elsewhere starts it.
  plant_archive "$scratch/elsewhere"
  cp "$QUARVEL_FIXTURES/hello.pdf" "$scratch/elsewhere/"
  cd "$scratch/elsewhere"
  "$QUARVEL_STAGE/quarvel" hello.pdf 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$scratch/elsewhere/hello.pdf")
  wait_for_text "$window" "Quarvel PDF fixture"
  expect_planted_not_run
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  expect_planted_not_run
  ;;

takes-no-archive-through-a-folder-named-like-a-class-path)
  # A class path cannot spell a folder whose name holds its separator: the
  # program's folder "a:b" would read as the folder "a" and the archive
  # b/tika-app-1.4.jar of the working directory. It does not start its VM.
  plant_archive "$scratch/b"
  mkdir "$scratch/a:b"
  cp "$QUARVEL_STAGE/quarvel" "$scratch/a:b/"
  ln -s "$QUARVEL_STAGE/tika-app-1.4.jar" "$scratch/a:b/tika-app-1.4.jar"
  cd "$scratch"
  "$scratch/a:b/quarvel" 2>"$scratch/stderr" &
  pid=$!
  window=$(dialog_window)
  grep -q "create_vm: NG" "$scratch/stderr" || fail "no create_vm: NG on standard error"
  expect_planted_not_run
  xdotool windowfocus --sync "$window"
  xdotool key Return
  expect_clean_exit "after the message"
  expect_planted_not_run
  ;;

takes-the-catalogs-from-its-own-folder)
  # A Japanese catalog in the folder it is started from, whose texts the
  # toolkit would take: its own message about a window icon that cannot be
  # loaded, as a format that reads arguments that are not there, and a title.
  mkdir -p "$scratch/elsewhere/ja/LC_MESSAGES"
  cat >"$scratch/planted.po" <<'PO'
msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "Quarvel"
msgstr "planted"

msgid "Failed to load image from file \"%s\"."
msgstr "%s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s"
PO
  msgfmt -o "$scratch/elsewhere/ja/LC_MESSAGES/Quarvel.mo" "$scratch/planted.po"
  cd "$scratch/elsewhere"
  LC_ALL=ja_JP.UTF-8 "$QUARVEL_STAGE/quarvel" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled Quarvel)
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  ! find_window titled planted >/dev/null || fail "a window is titled from the planted catalog"
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
