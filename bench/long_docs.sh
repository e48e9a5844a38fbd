#!/usr/bin/env bash
# Long documents through the engine, cold, one process each, with the VM's
# compilation as the program sets it and with the VM's own default compilers,
# side by side: each document through each setting in turn, every run pinned
# to the same CPU. Prints one line a run:
#   DOCUMENT SETTING RESULT WALL_S THREAD_CPU_S PROCESS_CPU_S
# RESULT being the text's byte count or -1, THREAD_CPU_S the engine thread's
# CPU time (what the budget counts), PROCESS_CPU_S all threads' (the
# compilers' too). The CPU budget is raised to 600 s, so that what a document
# needs shows even past the engine's own budget. Not part of ./test.sh.
#
# usage: bench/long_docs.sh [--build DIR] [--docs DIR] [--cpu N] [--repeats N]
#                           [--setting NAME=VM_OPTIONS]... [DOCUMENT...]
# The documents (generated into --docs, default /tmp/quarvel-long-docs, when
# missing): presentations of 2,000 and 4,500 slides, a workbook of 1,500,000
# shared strings, a PDF of 6,000 pages, 42 MB of HTML, and the first-text
# documents (hello.pdf, hello.docx, the 236 typeset pages of bench.py). Each
# --setting adds a compilation to compare (options given to the VM through
# _JAVA_OPTIONS, which come after the program's own and so replace them).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$here/build
docs=/tmp/quarvel-long-docs
cpu=1
repeats=1
# The VM's defaults, each given, so that they replace whatever the program sets.
settings=("program=" "vm-defaults=-XX:TieredStopAtLevel=4 -XX:Tier4InvocationThreshold=5000 -XX:Tier4MinInvocationThreshold=600 -XX:Tier4CompileThreshold=15000 -XX:Tier4BackEdgeThreshold=40000 -XX:Tier3InvocationThreshold=200 -XX:Tier3CompileThreshold=2000 -XX:Tier3BackEdgeThreshold=60000")
documents=()
while (($#)); do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --docs) docs=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --repeats) repeats=$2; shift 2 ;;
    --setting) settings+=("$2"); shift 2 ;;
    *) documents+=("$1"); shift ;;
  esac
done
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --parallel 2 --target stage engine_bench >/dev/null

mkdir -p "$docs"
make() { [[ -s $docs/$1 ]] || "${@:2}"; }
tools=$here/tests/tools
make pptx2000.pptx python3 "$tools/make_long_docs.py" pptx 2000 "$docs/pptx2000.pptx"
make pptx4500.pptx python3 "$tools/make_long_docs.py" pptx 4500 "$docs/pptx4500.pptx"
make strings1500k.xlsx python3 "$tools/make_xlsx.py" strings 1500000 "$docs/strings1500k.xlsx"
make pages6000.pdf python3 "$tools/make_pdf.py" 6000 "$docs/pages6000.pdf"
make markup42mb.html python3 "$tools/make_long_docs.py" html 42 "$docs/markup42mb.html"
make typeset236.pdf python3 -c "import sys; sys.path.insert(0, '$here/bench'); import bench; \
bench.typeset_pdf(bench.LARGE_PDF_PAGES, '$docs/typeset236.pdf')"
cp -n "$here/tests/fixtures/hello.pdf" "$here/tests/fixtures/hello.docx" "$docs/"
if ((${#documents[@]} == 0)); then
  documents=(hello.pdf hello.docx typeset236.pdf pages6000.pdf pptx2000.pptx strings1500k.xlsx
             markup42mb.html pptx4500.pptx)
fi

echo "# $(date -u +%FT%TZ), load $(cut -d' ' -f1-3 /proc/loadavg), CPU $cpu, $(nproc) processors"
runs=$(mktemp /tmp/quarvel-long-runs-XXXXXX)
trap 'rm -f "$runs"' EXIT
cd "$build/stage"
for ((r = 0; r < repeats; ++r)); do
  for document in "${documents[@]}"; do
    [[ $document == /* ]] || document=$docs/$document
    for setting in "${settings[@]}"; do
      name=${setting%%=*}
      options=${setting#*=}
      out=$(_JAVA_OPTIONS=$options /usr/bin/time -f "TIME %U %S" taskset -c "$cpu" \
            "$build/bench/engine_bench" --cpu-budget 600 once "$document" 2>&1 \
            | grep -v "Picked up _JAVA_OPTIONS")
      read -r result wall_ms thread_ms < <(grep -E '^-?[0-9]+ [0-9]+ [0-9]+$' <<<"$out")
      read -r _ user sys < <(grep '^TIME ' <<<"$out")
      printf '%s %s %s %.1f %.2f %.2f\n' "$(basename "$document")" "$name" "$result" \
        "$(bc -l <<<"$wall_ms / 1000")" "$(bc -l <<<"$thread_ms / 1000")" "$(bc -l <<<"$user + $sys")" \
        | tee -a "$runs"
    done
  done
done

# Each setting's median run (by the thread's CPU time) against the VM's
# defaults', document by document.
echo "# load $(cut -d' ' -f1-3 /proc/loadavg) at the end; the median of $repeats, and its ratio to vm-defaults"
echo "| document | setting | text bytes | thread CPU s | ratio | process CPU s | ratio |"
echo "|---|---|---:|---:|---:|---:|---:|"
sort -k1,1 -k2,2 -k5,5n "$runs" | awk '
  function flush() {
    if (n == 0) return
    m = int((n + 1) / 2); t[key] = thread[m]; p[key] = process[m]; bytes[key] = result[m]
    order[++count] = key; n = 0
  }
  { k = $1 " " $2; if (k != key) { flush(); key = k }
    ++n; result[n] = $3; thread[n] = $5; process[n] = $6 }
  END {
    flush()
    for (i = 1; i <= count; ++i) {
      split(order[i], f, " "); base = f[1] " vm-defaults"
      printf "| %s | %s | %s | %.2f | %.2f | %.2f | %.2f |\n", f[1], f[2], bytes[order[i]],
             t[order[i]], t[order[i]] / t[base], p[order[i]], p[order[i]] / p[base]
    }
  }'
