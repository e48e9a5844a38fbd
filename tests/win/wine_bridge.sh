#!/usr/bin/env bash
# The bridge's Windows side under Wine, against Wine's real registry.
#
#   wine_bridge.sh PREFIX PROGRAMS up      make the scratch Wine prefix PREFIX
#   wine_bridge.sh PREFIX PROGRAMS CASE    fill the registry for CASE, run
#                                          PROGRAMS/bridge_probe.exe, check it
#   wine_bridge.sh PREFIX PROGRAMS down    stop Wine and remove PREFIX
#   wine_bridge.sh cases                   list the cases
#
# PROGRAMS is the Windows build's directory of test programs. The prefix is
# 32-bit, like the program, so there is one registry view; values are still
# written with /reg:32, the view that a 32-bit program reads on any Windows.
set -euo pipefail

readonly JRE='HKLM\SOFTWARE\JavaSoft\Java Runtime Environment'
# Runtime folders inside the prefix: a folder name in Japanese, which the
# path carries through the "japanese" locale's encoding and back.
readonly FAKE_JVM='C:\jre\日本\bin\server\jvm.dll'
readonly REFUSING_JVM='C:\jre\refusing\jvm.dll'
readonly NO_ENTRY_JVM='C:\jre\nojvm\nojvm.dll'
readonly UNLOADABLE_JVM='C:\jre\text\jvm.dll'
# A runtime that records itself only under the JDK key, by its home.
readonly JDK='HKLM\SOFTWARE\JavaSoft\JDK'
readonly JDK_HOME='C:\jdk-17'
# A runtime found only through java.exe on PATH; its java.exe is also linked
# from a folder elsewhere, as an installer's javapath folder links it.
readonly PATH_BIN='C:\path-jdk\bin'
readonly PATH_LINK_BIN='C:\javapath'
# A runtime whose bin folder is the working directory in one case, where
# PATH names it relatively.
readonly RELATIVE_BIN='relative-jdk\bin'
# The library files that the old key's cases name: each lookup takes only a
# library that exists.
readonly PLAIN_JVMS=('C:\jre\7\jvm.dll' 'C:\jre\1\jvm.dll' 'C:\jre\8\jvm.dll' 'C:\jre\é\jvm.dll')

cases=(
  no-base-key version-missing version-255-chars version-256-chars
  version-odd-size version-unterminated version-without-subkey
  runtimelib-missing runtimelib-255-chars runtimelib-256-chars
  runtimelib-unterminated runtimelib-japanese runtimelib-unconvertible
  engine-runs-vm engine-no-runtime engine-without-subkey engine-dll-missing
  engine-no-entry-point engine-vm-refuses engine-in-a-folder-the-code-page-cannot-spell
  engine-dll-unloadable
  jre-before-jdk jre-library-gone-then-jdk jdk-runtimelib jdk-javahome
  jdk-runtimelib-gone-then-javahome jdk-without-library-then-path jdk-before-path
  path-java path-java-through-link path-relative-entries-skipped
  engine-runs-vm-from-jdk-key engine-runs-vm-from-path
)

if [ "${1:-}" = cases ]; then
  printf '%s\n' "${cases[@]}"
  exit 0
fi

prefix=$1 programs=$2 what=$3

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installers, no window.
export WINEDLLOVERRIDES='mscoree,mshtml='
unset DISPLAY WAYLAND_DISPLAY
# Wine reads its command line in the Unix locale's encoding: the registry
# values below are UTF-8.
export LC_ALL=C.UTF-8

windows_path() { printf '%s/drive_c/%s' "$prefix" "$(printf '%s' "${1#C:\\}" | tr '\\' /)"; }
repeat() { printf "%${2}s" '' | tr ' ' "$1"; }

case $what in
  up)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    wineboot --init >/dev/null 2>&1
    for dll in "$FAKE_JVM|fakejvm_ok.dll" "$REFUSING_JVM|fakejvm_refusing.dll" "$NO_ENTRY_JVM|nojvm.dll" \
        "$JDK_HOME\bin\server\jvm.dll|fakejvm_ok.dll" "$PATH_BIN\server\jvm.dll|fakejvm_ok.dll" \
        "C:\\$RELATIVE_BIN\server\jvm.dll|fakejvm_ok.dll"; do
      target=$(windows_path "${dll%%|*}")
      mkdir -p "$(dirname "$target")"
      cp "$programs/${dll##*|}" "$target"
    done
    # Files that only have to be there: what the lookup checks is that they exist.
    for file in "${PLAIN_JVMS[@]}" "C:\\$(repeat a 244)\jvm.dll" "$PATH_BIN\java.exe" \
        "C:\\$RELATIVE_BIN\java.exe" "$UNLOADABLE_JVM"; do
      target=$(windows_path "$file")
      mkdir -p "$(dirname "$target")"
      echo 'not a program' >"$target"
    done
    mkdir -p "$(windows_path "$PATH_LINK_BIN")"
    ln -s "$(windows_path "$PATH_BIN\java.exe")" "$(windows_path "$PATH_LINK_BIN\java.exe")"
    wineserver -w
    exit 0
    ;;
  down)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    exit 0
    ;;
esac

# --- the registry ---
reg_add() { wine reg add "$@" /f /reg:32 >/dev/null 2>&1; }
version() { reg_add "$JRE" /v CurrentVersion /d "$1"; }
runtime_lib() { reg_add "$JRE\\$1" /v RuntimeLib /d "$2"; }
# jdk VALUE DATA: a value of the JDK key's version 17, which is the current one.
jdk() { reg_add "$JDK" /v CurrentVersion /d 17; reg_add "$JDK\\17" /v "$1" /d "$2"; }
# The line that names a runtime found after the old key.
told() { printf 'Java runtime: %s, found through %s\n' "$1" "$2"; }

# --- what the probe prints ---
hex_cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n'; }
found() {
  printf 'result 0\npath %s\nterminated within 512 bytes: yes\nwritten beyond 512 bytes: no\nlocale Japanese_Japan.932\n' \
    "$(hex_cp932 "$1")"
}
not_found() {
  printf 'result -1\nterminated within 512 bytes: no\nwritten beyond 512 bytes: no\nlocale C\n'
}
engine_unavailable() { printf 'isExistJRE 0\nlocale %s\nengine deleted\n' "$1"; }
# The archive is named in the probe's own folder, whatever the working directory.
vm_created() {
  printf 'JNI_CreateJavaVM version 0x10006 ignoreUnrecognized 0 options 6\n'
  printf 'option -Djava.class.path=%s\\tika-app-1.4.jar extraInfo null\n' "${probe_folder:-$(winepath -w "$programs")}"
  printf 'option -Djava.io.tmpdir=<the temporary folder> extraInfo null\n'
  printf 'option -Xmx512m extraInfo null\n'
  printf 'option -XX:TieredStopAtLevel=1 extraInfo null\n'
  printf 'option -XX:-UsePerfData extraInfo null\n'
  printf 'option -Xrs extraInfo null\n'
  printf 'locale at creation Japanese_Japan.932\n'
}

# What the engine sets in a new VM before the first extraction.
safe_properties() {
  local property
  for property in java.awt.headless=true \
      javax.xml.parsers.SAXParserFactory=com.sun.org.apache.xerces.internal.jaxp.SAXParserFactoryImpl \
      javax.xml.parsers.DocumentBuilderFactory=com.sun.org.apache.xerces.internal.jaxp.DocumentBuilderFactoryImpl \
      javax.xml.accessExternalDTD= javax.xml.accessExternalSchema= \
      javax.xml.accessExternalStylesheet= jdk.xml.entityExpansionLimit=64000 \
      sun.net.client.defaultConnectTimeout=10000 sun.net.client.defaultReadTimeout=10000 \
      log4j.defaultInitOverride=true; do
    printf 'java/lang/System.setProperty %s\n' "$property"
  done
  printf 'java/net/URLConnection.setDefaultUseCaches jar=false\n'
}

# The engine's thread joining the VM. The thread that created it leaves it
# once Tika's classes are loaded, beside the engine's own work: that line is
# counted apart (start_detached), and so are the lines of the start's second
# thread.
engine_thread() {
  printf 'AttachCurrentThread main\njava/lang/Thread.setContextClassLoader\n'
}

# The deadline's guard thread starting: attached, allowed to suspend threads,
# read their stacks and CPU time, and stop them.
deadline_guard() {
  printf 'AttachCurrentThreadAsDaemon\nAddCapabilities can_signal_thread can_suspend can_get_thread_cpu_time can_get_bytecodes\n'
}

# Every case starts from a registry without any Java runtime, and a PATH
# without java.exe.
wine reg delete 'HKLM\SOFTWARE\JavaSoft' /f /reg:32 >/dev/null 2>&1 || true
search_path=

mode=locate
errors=()
case $what in
  no-base-key)
    expected=$(not_found) ;;
  version-missing)
    reg_add "$JRE" /v BrowserJavaVersion /d 1.8
    expected=$(not_found) ;;
  version-255-chars)
    v=$(repeat 7 255)
    version "$v"; runtime_lib "$v" 'C:\jre\7\jvm.dll'
    expected=$(found 'C:\jre\7\jvm.dll') ;;
  version-256-chars)
    version "$(repeat 7 256)"
    expected=$(not_found) ;;
  version-odd-size)
    reg_add "$JRE" /v CurrentVersion /t REG_BINARY /d 310000
    runtime_lib 1 'C:\jre\1\jvm.dll'
    expected=$(not_found) ;;
  version-unterminated)
    reg_add "$JRE" /v CurrentVersion /t REG_BINARY /d 31002e003800
    runtime_lib 1.8 'C:\jre\8\jvm.dll'
    expected=$(not_found) ;;
  version-without-subkey)
    version 1.8
    expected=$(not_found) errors=("Cannot open RuntimeLib registory!") ;;
  runtimelib-missing)
    version 1.8; reg_add "$JRE\\1.8" /v JavaHome /d 'C:\jre'
    expected=$(not_found) errors=("Cannot read RuntimeLib registory!") ;;
  runtimelib-255-chars)
    path="C:\\$(repeat a 244)\\jvm.dll"
    version 1.8; runtime_lib 1.8 "$path"
    expected=$(found "$path") ;;
  runtimelib-256-chars)
    version 1.8; runtime_lib 1.8 "C:\\$(repeat a 245)\\jvm.dll"
    expected=$(not_found) errors=("Cannot read RuntimeLib registory!") ;;
  runtimelib-unterminated)
    version 1.8; reg_add "$JRE\\1.8" /v RuntimeLib /t REG_BINARY /d 43003a005c00
    expected=$(not_found) errors=("Cannot read RuntimeLib registory!") ;;
  runtimelib-japanese)
    version 1.8; runtime_lib 1.8 "$FAKE_JVM"
    expected=$(found "$FAKE_JVM") ;;
  runtimelib-unconvertible)
    # "é" has no form in the Japanese code page.
    version 1.8; runtime_lib 1.8 'C:\jre\é\jvm.dll'
    expected=$(printf 'result -1\nterminated within 512 bytes: yes\nwritten beyond 512 bytes: no\nlocale Japanese_Japan.932') ;;
  engine-runs-vm)
    mode=engine
    version 1.8; runtime_lib 1.8 "$FAKE_JVM"
    expected=$(vm_created; safe_properties; engine_thread; deadline_guard
               printf 'isExistJRE 1\nlocale Japanese_Japan.932\n'
               printf 'DisposeEnvironment\nDetachCurrentThread daemon\nDestroyJavaVM\nengine deleted')
    start_detached=1 ;;
  engine-in-a-folder-the-code-page-cannot-spell)
    # The prefix's ANSI code page, 1252, has no "日", and ";" would split the
    # class path: the folder is named by its short name, in ASCII.
    mode=engine
    version 1.8; runtime_lib 1.8 "$FAKE_JVM"
    unspellable=$(windows_path 'C:\é日;x')
    mkdir -p "$unspellable"
    cp "$programs/bridge_probe.exe" "$unspellable/"
    probe=$unspellable/bridge_probe.exe
    probe_folder='SHORT-NAME'
    expected=$(vm_created; safe_properties; engine_thread; deadline_guard
               printf 'isExistJRE 1\nlocale Japanese_Japan.932\n'
               printf 'DisposeEnvironment\nDetachCurrentThread daemon\nDestroyJavaVM\nengine deleted')
    start_detached=1 ;;
  engine-no-runtime)
    mode=engine
    expected=$(engine_unavailable C) errors=("create_vm: NG") ;;
  engine-without-subkey)
    mode=engine
    version 1.8
    expected=$(engine_unavailable C) errors=("Cannot open RuntimeLib registory!" "create_vm: NG") ;;
  engine-dll-missing)
    # A library that is not there is no runtime: the lookup goes on past it.
    mode=engine
    version 1.8; runtime_lib 1.8 'C:\jre\missing\jvm.dll'
    expected=$(engine_unavailable C) errors=("create_vm: NG") ;;
  engine-dll-unloadable)
    mode=engine
    version 1.8; runtime_lib 1.8 "$UNLOADABLE_JVM"
    expected=$(engine_unavailable Japanese_Japan.932) errors=("create_vm: NG") ;;
  jre-before-jdk)
    # Both keys name a runtime: the old key's is taken, silently.
    version 1.8; runtime_lib 1.8 "$FAKE_JVM"; jdk JavaHome "$JDK_HOME"
    expected=$(found "$FAKE_JVM") ;;
  jre-library-gone-then-jdk)
    # A removed runtime's key is left behind, naming a library that is gone.
    version 1.8; runtime_lib 1.8 'C:\jre\removed\jvm.dll'; jdk JavaHome "$JDK_HOME"
    expected=$(found "$JDK_HOME\bin\server\jvm.dll")
    errors=("$(told "$JDK_HOME\bin\server\jvm.dll" "$JDK\17 (JavaHome)")") ;;
  jdk-runtimelib)
    jdk RuntimeLib "$JDK_HOME\bin\server\jvm.dll"
    expected=$(found "$JDK_HOME\bin\server\jvm.dll")
    errors=("$(told "$JDK_HOME\bin\server\jvm.dll" "$JDK\17 (RuntimeLib)")") ;;
  jdk-javahome)
    jdk JavaHome "$JDK_HOME"
    expected=$(found "$JDK_HOME\bin\server\jvm.dll")
    errors=("$(told "$JDK_HOME\bin\server\jvm.dll" "$JDK\17 (JavaHome)")") ;;
  jdk-runtimelib-gone-then-javahome)
    jdk RuntimeLib 'C:\jdk-old\bin\server\jvm.dll'; jdk JavaHome "$JDK_HOME"
    expected=$(found "$JDK_HOME\bin\server\jvm.dll")
    errors=("$(told "$JDK_HOME\bin\server\jvm.dll" "$JDK\17 (JavaHome)")") ;;
  jdk-without-library-then-path)
    jdk JavaHome 'C:\jre'
    search_path="$PATH_BIN"
    expected=$(found "$PATH_BIN\server\jvm.dll")
    errors=("$(told "$PATH_BIN\server\jvm.dll" "java.exe on PATH ($PATH_BIN\java.exe)")") ;;
  jdk-before-path)
    jdk JavaHome "$JDK_HOME"
    search_path="$PATH_BIN"
    expected=$(found "$JDK_HOME\bin\server\jvm.dll")
    errors=("$(told "$JDK_HOME\bin\server\jvm.dll" "$JDK\17 (JavaHome)")") ;;
  path-java)
    search_path="$PATH_BIN"
    expected=$(found "$PATH_BIN\server\jvm.dll")
    errors=("$(told "$PATH_BIN\server\jvm.dll" "java.exe on PATH ($PATH_BIN\java.exe)")") ;;
  path-java-through-link)
    # The link's folder has no server\ of its own: the one beside the file
    # it links to is taken.
    search_path="$PATH_LINK_BIN"
    expected=$(found "$PATH_BIN\server\jvm.dll")
    errors=("$(told "$PATH_BIN\server\jvm.dll" "java.exe on PATH ($PATH_BIN\java.exe)")") ;;
  path-relative-entries-skipped)
    # Relative entries name folders under the working directory, which is a
    # runtime's bin folder here: the absolute entry after them is taken.
    search_path=".;bin;C:.;..\\bin;$PATH_BIN"
    in_folder="C:\\$RELATIVE_BIN"
    expected=$(found "$PATH_BIN\server\jvm.dll")
    errors=("$(told "$PATH_BIN\server\jvm.dll" "java.exe on PATH ($PATH_BIN\java.exe)")") ;;
  engine-runs-vm-from-jdk-key)
    mode=engine
    jdk JavaHome "$JDK_HOME"
    expected=$(vm_created; safe_properties; engine_thread; deadline_guard
               printf 'isExistJRE 1\nlocale Japanese_Japan.932\n'
               printf 'DisposeEnvironment\nDetachCurrentThread daemon\nDestroyJavaVM\nengine deleted')
    errors=("$(told "$JDK_HOME\bin\server\jvm.dll" "$JDK\17 (JavaHome)")")
    start_detached=1 ;;
  engine-runs-vm-from-path)
    mode=engine
    search_path="$PATH_BIN"
    expected=$(vm_created; safe_properties; engine_thread; deadline_guard
               printf 'isExistJRE 1\nlocale Japanese_Japan.932\n'
               printf 'DisposeEnvironment\nDetachCurrentThread daemon\nDestroyJavaVM\nengine deleted')
    errors=("$(told "$PATH_BIN\server\jvm.dll" "java.exe on PATH ($PATH_BIN\java.exe)")")
    start_detached=1 ;;
  engine-no-entry-point)
    mode=engine
    version 1.8; runtime_lib 1.8 "$NO_ENTRY_JVM"
    expected=$(engine_unavailable Japanese_Japan.932) errors=("create_vm: NG") ;;
  engine-vm-refuses)
    mode=engine
    version 1.8; runtime_lib 1.8 "$REFUSING_JVM"
    expected=$(vm_created; engine_unavailable Japanese_Japan.932) errors=("create_vm: NG") ;;
  *)
    echo "unknown case: $what" >&2
    exit 2 ;;
esac

# The engine's temporary folders live in the user's temporary directory: one
# that an ended process left there is removed as the engine starts, and the
# engine's own when it is deleted (or, unavailable, at once).
temp=$prefix/drive_c/users/$(id -un)/Temp
if [ "$mode" = engine ]; then
  mkdir -p "$temp/quarvel-vm-ended1" "$temp/quarvel-other"
  echo 4242 >"$temp/quarvel-vm-ended1/quarvel.lock"
  echo 4242 >"$temp/quarvel-other/quarvel.lock"
fi

out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
# WINEPATH is put in front of the prefix's own PATH, which holds no java.exe.
probe_unix=$(realpath "${probe:-$programs/bridge_probe.exe}")
(cd "$(windows_path "${in_folder:-C:\\}")" &&
  WINEPATH=${search_path:-} wine "$probe_unix" "$mode" >"$out" 2>"$err") || status=$?

failed=0
if [ "$status" -ne 0 ]; then
  echo "exit status $status, expected 0"
  failed=1
fi
# The program's lines end in CR LF. The temporary folder's name is random.
actual=$(tr -d '\r' <"$out" |
  sed -E 's/^(option -Djava\.io\.tmpdir=)C:\\users\\[^\\]+\\Temp\\[^ ]+ /\1<the temporary folder> /')
if [ "${probe_folder:-}" = SHORT-NAME ]; then
  # Wine makes up the short name: it must be ASCII, and name the same folder.
  named=$(sed -n 's/^option -Djava\.class\.path=\(.*\)\\tika-app-1\.4\.jar extraInfo null$/\1/p' <<<"$actual")
  if [[ -n $named && $named =~ ^[\ -~]+$ && $named != *';'* ]] &&
     [ "$(realpath "$(winepath -u "$named")")" = "$(realpath "$unspellable")" ]; then
    actual=${actual//"$named"/SHORT-NAME}
  else
    echo "the folder is named '$named', which is not an ASCII name of $unspellable"
  fi
fi
detached=$(grep -c '^DetachCurrentThread creator$' <<<"$actual" || true)
actual=$(grep -v '^DetachCurrentThread creator$' <<<"$actual" || true)
# The start's second thread, which loads Tika's parsers beside the creating
# one, says its lines at times of its own, each after its name: they are
# taken apart, in their own order.
beside=$(sed -n 's/^Quarvel start: //p' <<<"$actual")
actual=$(grep -v '^Quarvel start: ' <<<"$actual" || true)
expected_beside=$(if [ "${start_detached:-0}" -eq 1 ]; then
  printf 'AttachCurrentThread\njava/lang/Thread.setContextClassLoader\nDetachCurrentThread'; fi)
if [ "$actual" != "$expected" ]; then
  printf 'standard output:\n%s\nexpected:\n%s\n' "$actual" "$expected"
  failed=1
fi
if [ "$detached" -ne "${start_detached:-0}" ]; then
  echo "the VM's creating thread left it $detached times, expected ${start_detached:-0}"
  failed=1
fi
if [ "$beside" != "$expected_beside" ]; then
  printf "the start's second thread said:\n%s\nexpected:\n%s\n" "$beside" "$expected_beside"
  failed=1
fi
# perror adds ": " and the text of errno, which is not ours to check.
actual_errors=$(tr -d '\r' <"$err" | sed 's/: [^:]*$//')
expected_errors=$(if ((${#errors[@]})); then printf '%s\n' "${errors[@]}"; fi)
if [ "$actual_errors" != "$expected_errors" ] || { [ -z "$expected_errors" ] && [ -s "$err" ]; }; then
  printf 'standard error:\n%s\nexpected lines starting:\n%s\n' "$(cat "$err")" "$expected_errors"
  failed=1
fi
if [ "$mode" = engine ]; then
  left=$(cd "$temp" && ls -d quarvel-* 2>/dev/null || true)
  if [ "$left" != quarvel-other ]; then
    printf 'left in the temporary directory: %s\nexpected: quarvel-other\n' "$left"
    failed=1
  fi
  rm -rf "$temp/quarvel-other"
fi
exit "$failed"
