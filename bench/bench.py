#!/usr/bin/env python3
"""Quarvel's benchmarks: each figure a ratio of two things measured side by
side in one run, repeated, with the median and the spread (min to max).

Run by bench/run.sh under a virtual display, after the build. Prints a
Markdown table and writes it to build/bench/results.md, and a bar chart to
build/bench/results.png.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.path.join(ROOT, "build")
STAGE = os.path.join(BUILD, "stage")
BIN = os.path.join(BUILD, "bench")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
JAR = os.path.join(STAGE, "tika-app-1.4.jar")

sys.path.insert(0, os.path.join(ROOT, "tests", "tools"))
import make_pdf  # noqa: E402  (the tests' PDF writer)

DOCUMENTS = [
    ("text", os.path.join(FIXTURES, "hello.txt")),
    ("PDF, 2 pages", os.path.join(FIXTURES, "hello.pdf")),
    ("DOCX", os.path.join(FIXTURES, "hello.docx")),
]

# The system properties the engine sets once its VM is up (bridge/vm/vmsettings.cpp);
# the pure-Java loop gets the same.
ENGINE_PROPERTIES = [
    "-Djava.awt.headless=true",
    "-Djavax.xml.parsers.SAXParserFactory="
    "com.sun.org.apache.xerces.internal.jaxp.SAXParserFactoryImpl",
    "-Djavax.xml.parsers.DocumentBuilderFactory="
    "com.sun.org.apache.xerces.internal.jaxp.DocumentBuilderFactoryImpl",
    "-Djavax.xml.accessExternalDTD=",
    "-Djavax.xml.accessExternalSchema=",
    "-Djavax.xml.accessExternalStylesheet=",
    "-Djdk.xml.entityExpansionLimit=64000",
    "-Dlog4j.defaultInitOverride=true",
]

# The large document: a PDF of this many pages, typeset as word processors and
# TeX write theirs.
LARGE_PDF_PAGES = 236
# How long the engine sits idle after the large PDF before its memory is
# taken.
IDLE_SECONDS = 30

ENV = {k: v for k, v in os.environ.items() if k != "JAVA_TOOL_OPTIONS"}
# The runtime that the engine finds (JAVA_HOME when set) runs Tika's own
# tools too.
JAVA = os.path.join(ENV["JAVA_HOME"], "bin", "java") if ENV.get("JAVA_HOME") else "java"


def typeset_pdf(pages, path, seed=1):
    """Writes a PDF of `pages` pages of running text as typesetters lay it
    out: each line placed on its own, words set in runs of a few, each run in
    one of four fonts and sizes, with the space between words given as a
    kerning adjustment inside a TJ array. Page N begins "Page N of PAGES"."""
    fonts = [b"Helvetica", b"Helvetica-Bold", b"Times-Roman", b"Times-Italic"]
    rng = random.Random(seed)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    for name in fonts:
        objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /" + name
                       + b" /Encoding /WinAnsiEncoding >>")
    resources = b" ".join(b"/F%d %d 0 R" % (i + 1, i + 3) for i in range(len(fonts)))
    kids = []
    for page in range(1, pages + 1):
        ops = [b"BT", b"/F1 10 Tf", b"56 760 Td", b"(Page %d of %d) Tj" % (page, pages)]
        for _ in range(make_pdf.LINES_PER_PAGE - 1):
            ops.append(b"0 -16 Td")
            words = [rng.choice(make_pdf.WORDS) for _ in range(rng.randint(9, 13))]
            words[0] = words[0].capitalize()
            words[-1] += "."
            for first in range(0, len(words), 4):
                ops.append(b"/F%d %d Tf" % (rng.randint(1, len(fonts)), rng.choice((9, 10, 11))))
                kerned = [b"(%s) %d" % (w.encode("latin-1"), -rng.randint(200, 300))
                        for w in words[first:first + 4]]
                ops.append(b"[" + b" ".join(kerned) + b"] TJ")
        ops.append(b"ET")
        data = zlib.compress(b"\n".join(ops))
        number = len(objects) + 1
        kids.append(b"%d 0 R" % number)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]"
                       b" /Resources << /Font << " + resources + b" >> >>"
                       b" /Contents %d 0 R >>" % (number + 1))
        objects.append(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data)
                       + data + b"\nendstream")
    objects[1] = (b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % pages)
    with open(path, "wb") as out:
        out.write(make_pdf.pdf_file(objects))


def run(cmd, **kw):
    return subprocess.run(cmd, cwd=STAGE, env=ENV, check=True, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          **kw).stdout


def xwait(*args, env=None):
    """(event ms, idle ms, CPU ms until idle, resident kB when idle) of one
    GUI start, measured by bench/xwait.cpp; `env`, variables added to the
    environment."""
    done = subprocess.run([os.path.join(BIN, "xwait")] + list(args), cwd=STAGE,
                          env=dict(ENV, **(env or {})),
                          text=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise RuntimeError("xwait %s: %s" % (" ".join(args), done.stderr.strip()))
    out = done.stdout.split()
    return float(out[0]), float(out[1]), float(out[2]), float(out[3])


def wall_and_cpu_ms(cmd):
    """Wall-clock and CPU milliseconds of a command run to its end."""
    start = time.perf_counter()
    child = subprocess.Popen(cmd, cwd=STAGE, env=ENV,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1000
    if status != 0:
        raise RuntimeError("%s failed" % cmd)
    return wall, (usage.ru_utime + usage.ru_stime) * 1000


def java_loop(*args):
    return run([JAVA, "-cp", JAR + os.pathsep + os.path.join(BIN, "classes")]
               + ENGINE_PROPERTIES + ["WarmLoop"] + list(args))


def parse_pairs(text):
    return [float(line.split()[-1]) for line in text.strip().splitlines()]


class Figure:
    def __init__(self, name, goal, limit, ours, theirs):
        self.name, self.goal, self.limit = name, goal, limit
        self.ours, self.theirs = ours, theirs
        self.ratios = [a / b for a, b in zip(ours, theirs)]

    @property
    def median(self):
        return statistics.median(self.ratios)

    @property
    def met(self):
        return self.median <= self.limit

    def row(self):
        return "| %s | %.0f | %.0f | %.3f | %.3f–%.3f | %s | %s |" % (
            self.name, statistics.median(self.ours),
            statistics.median(self.theirs), self.median, min(self.ratios),
            max(self.ratios), self.goal,
            "" if self.limit == float("inf") else "met" if self.met else "**missed**")


def measure(repeats, batches, before=None, window_only=False):
    """The figures. `before`: the run folder of an earlier build of the
    program, measured side by side with this one in the window's figures."""
    figures = []
    quarvel = os.path.join(STAGE, "quarvel")
    floor = os.path.join(BIN, "bench_floor")
    earlier = os.path.join(before, "quarvel") if before else None

    # 1. Start-up, no document: to the window mapped, and on to the process
    # idle. The CPU time used by then is given beside it: on a busy machine
    # the clock also counts the time spent waiting for a processor. The
    # engine's VM and Tika's classes load beside the toolkit, and go on
    # loading once the window is up: the idle figures count that work too.
    print("start-up...", file=sys.stderr)
    q, f, n, g, b = [], [], [], [], []
    for _ in range(repeats):
        q.append(xwait("map", "--", quarvel))
        f.append(xwait("map", "--", floor))
        # The program tells GDK to leave OpenGL out (app/main.cpp): the floor
        # as it is, and told the same.
        n.append(xwait("map", "--", floor, env={"GDK_GL": "disable"}))
        g.append(xwait("map", "--", JAVA, "-jar", JAR))
        if earlier:
            b.append(xwait("map", "--", earlier))
    figures.append(Figure("Start to window mapped (ms) vs floor", "≤ 1.0", 1.0,
                          [x[0] for x in q], [x[0] for x in f]))
    if earlier:
        figures.append(Figure("Start to window mapped (ms), before, vs floor (comparison)",
                              "—", float("inf"), [x[0] for x in b], [x[0] for x in f]))
    figures.append(Figure("Start to window mapped (ms) vs floor without OpenGL (comparison)",
                          "—", float("inf"), [x[0] for x in q], [x[0] for x in n]))
    figures.append(Figure("Start-up to idle (ms) vs floor (comparison)", "—", float("inf"),
                          [x[1] for x in q], [x[1] for x in f]))
    figures.append(Figure("Start-up to idle, CPU ms, vs floor (comparison)", "—", float("inf"),
                          [x[2] for x in q], [x[2] for x in f]))
    figures.append(Figure("Start-up (ms) vs Tika GUI", "≤ 0.5", 0.5,
                          [x[1] for x in q], [x[1] for x in g]))
    figures.append(Figure("Start-up, CPU ms, vs Tika GUI", "(≤ 0.5)", 0.5,
                          [x[2] for x in q], [x[2] for x in g]))

    # 2. First text: from start to the document's text shown (the window
    # takes the document's path as its title as it fills the view), against
    # the command-line tool's run to its end; last, a large PDF, whose text is
    # most of the work. With an earlier build, it runs in turn with both, and
    # its CPU time and memory are the measure of the work moved, not added.
    large = os.path.join(BIN, "typeset-%d.pdf" % LARGE_PDF_PAGES)
    typeset_pdf(LARGE_PDF_PAGES, large)
    large_label = "PDF, %d typeset pages" % LARGE_PDF_PAGES
    for label, path, limit in [(l, p, 0.9) for l, p in DOCUMENTS] + [(large_label, large, 1.0)]:
        print("first text, %s..." % label, file=sys.stderr)
        q, c, b = [], [], []
        for _ in range(repeats):
            q.append(xwait("title", path, "--", quarvel, path))
            c.append(wall_and_cpu_ms([JAVA, "-jar", JAR, "--text", path]))
            if earlier:
                b.append(xwait("title", path, "--", earlier, path))
        figures.append(Figure("First text (ms), %s, vs `--text`" % label,
                              "≤ %.1f" % limit, limit, [x[0] for x in q], [x[0] for x in c]))
        if earlier:
            figures.append(Figure("First text (ms), %s, before, vs `--text` (comparison)" % label,
                                  "—", float("inf"), [x[0] for x in b], [x[0] for x in c]))
        figures.append(Figure("First text, CPU ms, %s, vs `--text`" % label,
                              "(≤ %.1f)" % limit, limit, [x[2] for x in q], [x[1] for x in c]))
        if earlier:
            figures.append(Figure("First text, CPU ms, %s, vs before" % label,
                                  "≤ 1.0", 1.0, [x[2] for x in q], [x[2] for x in b]))
            figures.append(Figure("First text, resident kB, %s, vs before" % label,
                                  "≤ 1.05", 1.05, [x[3] for x in q], [x[3] for x in b]))
    if window_only:
        return figures

    # 3. Warm extraction: the engine against the same calls in a pure-Java
    # loop, in turn in the engine's own VM (see engine_bench.cpp).
    print("warm extraction...", file=sys.stderr)
    paths = [p for _, p in DOCUMENTS]
    ours = {p: [] for p in paths}
    theirs = {p: [] for p in paths}
    for _ in range(repeats):
        out = run([os.path.join(BIN, "engine_bench"), "warm",
                   os.path.join(BIN, "classes", "WarmLoop.class"), "50", str(batches), "30"]
                  + paths)
        for line in out.strip().splitlines():
            p, engine_ms, java_ms = line.rsplit(" ", 2)
            ours[p].append(float(engine_ms) * 1000)
            theirs[p].append(float(java_ms) * 1000)
    for label, p in DOCUMENTS:
        figures.append(Figure("Warm extraction (µs CPU per document), %s, vs Java loop" % label,
                              "≤ 1.05", 1.05, ours[p], theirs[p]))

    # 4. Memory: resident after 1,000 extractions against after 10, in one
    # process; then after 2,000 against after 1,000, to tell growth that
    # levels off from a leak; and the same for the plain-Java loop in a JVM
    # of its own, for comparison.
    print("memory...", file=sys.stderr)
    engine = {10: [], 1000: [], 2000: []}
    java = {10: [], 1000: [], 2000: []}
    for _ in range(repeats):
        for counts, out in (
                (engine, run([os.path.join(BIN, "engine_bench"), "memory"] + paths)),
                (java, java_loop("memory", *paths))):
            for line in out.strip().splitlines():
                count, kb = line.split()
                counts[int(count)].append(float(kb))
    figures.append(Figure("Resident kB, after 1,000 vs after 10 extractions", "≤ 1.05", 1.05,
                          engine[1000], engine[10]))
    figures.append(Figure("Resident kB, after 2,000 vs after 1,000 (no goal: levels off?)",
                          "—", float("inf"), engine[2000], engine[1000]))
    figures.append(Figure("Resident kB, plain Java, after 1,000 vs after 10 (comparison)",
                          "—", float("inf"), java[1000], java[10]))

    # 5. Memory at rest: resident after the large PDF and 30 s idle, against
    # after the small documents, in one process. The small PDF is the
    # measure (same parser, same classes: only the size differs); the text
    # file and the large PDF's own peak, taken at once, are for comparison.
    print("idle memory...", file=sys.stderr)
    text, pdf = DOCUMENTS[0][1], DOCUMENTS[1][1]
    small = {text: [], pdf: []}
    peak, rest = [], []
    for _ in range(repeats):
        out = run([os.path.join(BIN, "engine_bench"), "idle", str(IDLE_SECONDS), large,
                   text, pdf])
        for line in out.strip().splitlines():
            words = line.split()
            if words[0] == "small":
                small[words[1]].append(float(words[2]))
            elif words[0] == "large":
                peak.append(float(words[1]))
            elif words[0] == "idle" and int(words[1]) == IDLE_SECONDS:
                rest.append(float(words[2]))
    figures.append(Figure("Resident kB, %d s idle after the %d-page PDF vs after the 2-page PDF"
                          % (IDLE_SECONDS, LARGE_PDF_PAGES), "≤ 1.5", 1.5, rest, small[pdf]))
    figures.append(Figure("Resident kB, %d s idle after the %d-page PDF vs after the text "
                          "(comparison)" % (IDLE_SECONDS, LARGE_PDF_PAGES),
                          "—", float("inf"), rest, small[text]))
    figures.append(Figure("Resident kB, at once after the %d-page PDF vs after the 2-page PDF "
                          "(comparison: the peak kept)" % LARGE_PDF_PAGES,
                          "—", float("inf"), peak, small[pdf]))
    return figures


def setting(load, before):
    """Where and how the figures were taken."""
    java = subprocess.run([JAVA, "-version"], env=ENV, text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT).stdout.splitlines()[0]
    return ("Measured by `bench/run.sh` on %s with %s, %d processors, load average "
            "%.1f when it began.%s What the figures are, and what they show: "
            "[README.md](README.md)." % (time.strftime("%d %B %Y"), java, os.cpu_count(), load,
                                         " \"Before\": the build of %s, run in turn with this one."
                                         % before_name(before) if before else ""))


def before_name(before):
    """The earlier build's name: the commit its run folder was built from,
    when bench/run.sh noted it there."""
    note = os.path.join(before, "COMMIT")
    if os.path.exists(note):
        with open(note) as f:
            return "commit " + f.read().strip()
    return "`%s`" % before


def table(figures, repeats, load, before):
    lines = [
        "# Benchmark results",
        "",
        setting(load, before),
        "",
        "| Figure | Ours (median) | Against (median) | Ratio (median) | Ratio (min–max) | Goal | |",
        "|---|---:|---:|---:|---:|---|---|",
    ]
    lines += [f.row() for f in figures]
    lines.append("")
    lines.append("%d repetitions each, measured side by side in one run." % repeats)
    lines.append("")
    lines.append("![Benchmark ratios: bars are medians, whiskers the spread, "
                 "black marks the goals](results.png)")
    return "\n".join(lines)


def chart(figures, path):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("no matplotlib: no chart", file=sys.stderr)
        return
    shown = [f for f in figures if f.limit != float("inf")]
    fig, ax = plt.subplots(figsize=(10, 0.55 * len(shown) + 1.5))
    y = range(len(shown))
    medians = [f.median for f in shown]
    low = [f.median - min(f.ratios) for f in shown]
    high = [max(f.ratios) - f.median for f in shown]
    colors = ["tab:green" if f.met else "tab:red" for f in shown]
    ax.barh(list(y), medians, xerr=[low, high], color=colors, capsize=3)
    for i, f in enumerate(shown):
        ax.plot([f.limit, f.limit], [i - 0.4, i + 0.4], color="black", linewidth=2)
    ax.set_yticks(list(y))
    ax.set_yticklabels([f.name for f in shown], fontsize=8)
    ax.invert_yaxis()
    ax.set_xlabel("ratio, ours / theirs (black mark: goal; green met, red missed; whiskers min–max)")
    ax.set_title("Quarvel benchmarks")
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    print("chart: %s" % path, file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--batches", type=int, default=10,
                        help="batches of 30 timed extractions per document in the warm figure")
    parser.add_argument("--before", metavar="RUN_FOLDER",
                        help="an earlier build's run folder, measured in turn with this one "
                        "in the window's figures")
    parser.add_argument("--window-only", action="store_true",
                        help="only the start-up and first-text figures")
    args = parser.parse_args()
    load = os.getloadavg()[0]
    figures = measure(args.repeats, args.batches, args.before, args.window_only)
    text = table(figures, args.repeats, load, args.before)
    print(text)
    with open(os.path.join(BIN, "results.md"), "w") as out:
        out.write(text + "\n")
    chart(figures, os.path.join(BIN, "results.png"))


if __name__ == "__main__":
    main()
