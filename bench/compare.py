#!/usr/bin/env python3
"""Side-by-side benchmarks of vardex and the package's programs.

Every comparison runs its sides as separate processes, alternating them in
each round (the order rotates from round to round) so that a slower or faster
moment of the shared machine hits all sides alike. A side's figure is the CPU
time (user + sys) of its process, or the time a floor program measured for its
own timed part; a ratio is the median of the per-round ratios. Sides that do
the same work print the same checksum, and the driver refuses a comparison
whose checksums differ.

Run through bench/run, which builds the programs first.
"""
import argparse
import math
import os
import re
import statistics
import subprocess
import sys

# gen_a command lines: each gives a test whose length is within 5 % of -n and
# whose answer is -1, so the solutions scan the whole test (checked at run time).
GEN_A_SIZES = [("1250000", "12"), ("2500000", "1"), ("5000000", "8"), ("10000000", "13")]
# Near-miss tests for sol_a_naive: windows as long as gen_a makes them (-mw 30
# biases the window size to its top, about sqrt(n)), answer -1.
NAIVE_GEN_A_SIZES = [("62500", "14"), ("125000", "3"), ("250000", "4"), ("500000", "3")]
NAIVE_WORST_SIZES = [5000, 10000, 20000, 40000]
PROBLEM_B_SIZES = [50000, 100000, 200000, 400000]
NUMBERS = 10000000
REALS = 2000000
PER_LINE = 10


class BenchError(Exception):
    pass


class Side:
    """One program run: its command, its standard input, and whether its standard output is kept."""

    def __init__(self, label, argv, stdin=None, keep_stdout=True):
        self.label = label
        self.argv = argv
        self.stdin = stdin
        self.keep_stdout = keep_stdout


class Driver:
    def __init__(self, build, rounds):
        self.bin = os.path.join(build, "bin")
        self.data = os.path.join(build, "bench-data")
        self.rounds = rounds
        self.rows = []
        self.expected_answers = {}  # program -> the first word it must print
        os.makedirs(self.data, exist_ok=True)

    # ---- running ----

    def path(self, name):
        return os.path.join(self.data, name)

    def program(self, name):
        return os.path.join(self.bin, name)

    def run(self, side):
        """Runs a side once; returns (seconds, text it printed)."""
        out_path = self.path("last.out") if side.keep_stdout else os.devnull
        err_path = self.path("last.err")
        with open(side.stdin or os.devnull, "rb") as stdin, open(out_path, "wb") as stdout, \
                open(err_path, "wb") as stderr:
            process = subprocess.Popen(side.argv, stdin=stdin, stdout=stdout, stderr=stderr)
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
        text = ""
        if side.keep_stdout:
            with open(out_path, errors="replace") as f:
                text = f.read(4096)
        with open(err_path, errors="replace") as f:
            text += f.read(4096)
        if process.returncode != 0:
            raise BenchError("%s exited with %d: %s" % (" ".join(side.argv), process.returncode, text.strip()[:300]))
        seconds = usage.ru_utime + usage.ru_stime
        own = re.search(r"floor-cpu (\S+)", text)
        if own:
            seconds = float(own.group(1))
        return seconds, text

    def measure(self, sides, same_checksum=True):
        """Runs every side once per round, in rotated order; returns the times per side."""
        times = {side.label: [] for side in sides}
        checksums = {}
        for r in range(self.rounds):
            shift = r % len(sides)
            for side in sides[shift:] + sides[:shift]:
                seconds, text = self.run(side)
                times[side.label].append(seconds)
                found = re.search(r"checksum (\S+)", text)
                checksums.setdefault(side.label, found.group(1) if found else None)
        if same_checksum and len(set(checksums.values())) != 1:
            raise BenchError("the sides did different work: %s" % checksums)
        return times

    # ---- the table ----

    def add(self, section, a, b, a_time, b_time, ratio, target="", verdict=""):
        self.rows.append((section, a, b, a_time, b_time, ratio, target, verdict))
        print("  %-9s %s / %s: %s" % (section, a, b, ratio), file=sys.stderr, flush=True)

    @staticmethod
    def median_ratio(a, b):
        return statistics.median(x / y for x, y in zip(a, b))

    def compare(self, section, times, a, b, target=None, per=None, unit="ms", shown_as=None):
        """A row for sides a and b of a measured group (shown under other names when shown_as is
        given). target: the largest ratio that meets it."""
        ratio = self.median_ratio(times[a], times[b])

        def shown(label):
            t = statistics.median(times[label])
            if per:
                return "%.1f ns/%s" % (t / per[0] * 1e9, per[1])
            return "%.0f %s" % (t * 1000, unit)

        verdict = ""
        target_text = ""
        if target is not None:
            target_text = "<= %g" % target
            verdict = "met" if ratio <= target else "MISSED"
        names = shown_as or (a, b)
        self.add(section, names[0], names[1], shown(a), shown(b), "%.2f" % ratio, target_text, verdict)
        return ratio

    def print_table(self):
        headers = ("section", "A", "B", "A time", "B time", "A/B", "target", "")
        widths = [max(len(str(row[i])) for row in self.rows + [headers]) for i in range(len(headers))]
        line = "  ".join("%%-%ds" % w for w in widths)
        print()
        print("vardex benchmarks: CPU time (user + sys) of each run, median of %d rounds; A/B is the median of the "
              "per-round ratios" % self.rounds)
        print(line % headers)
        print(line % tuple("-" * w for w in widths))
        for row in self.rows:
            print((line % row).rstrip())

    # ---- data ----

    def make(self, name, argv):
        """Creates a data file once per command (the file is a pure function of it)."""
        target = self.path(name)
        stamp = target + ".cmd"
        command = " ".join(argv) + " " + str(os.path.getmtime(argv[0]))
        if os.path.exists(target) and os.path.exists(stamp):
            with open(stamp) as f:
                if f.read() == command:
                    return target
        subprocess.run(argv + [target], check=True)
        with open(stamp, "w") as f:
            f.write(command)
        return target

    def gen_a_test(self, n, b, *options):
        """Writes a gen_a test; returns (file, n)."""
        name = self.path("gen_a_%s_%s%s.txt" % (n, b, "".join(options).replace("-", "_")))
        with open(name, "wb") as out:
            subprocess.run([self.program("gen_a"), "-n", n, "-b", b] + list(options), stdout=out, check=True)
        return name, first_number(name)

    def counts(self, count=NUMBERS):
        name = self.path("numbers-%d.count" % count)
        with open(name, "w") as f:
            f.write("%d %d\n" % (count, PER_LINE))
        return name

    def numbers(self, kind, count=NUMBERS):
        return self.make("%s.txt" % kind, [self.program("bench_data"), "numbers", kind, str(count), str(PER_LINE)])

    # ---- sections ----

    def reading(self):
        counts = {kind: self.counts() for kind in ["int", "long", "double", "word", "line", "lineto"]}
        counts["real"] = self.counts(REALS)
        files = {"int": self.numbers("ints"), "long": self.numbers("longs"), "double": self.numbers("doubles"),
                 "real": self.numbers("reals", REALS)}
        files["word"] = files["line"] = files["lineto"] = files["int"]
        calls = {"int": "ouf.readInt()", "long": "ouf.readLong()", "double": "ouf.readDouble()",
                 "real": "ouf.readDouble()", "word": "ouf.readWord()", "line": "ouf.readLine()",
                 "lineto": "ouf.readLineTo(line)"}
        counted = {"line": "10^6 lines", "lineto": "10^6 lines", "real": "2*10^6, 9 decimals"}
        # (family, label, target) of the other sides; unsynchronised iostreams
        # only where they are not slower than scanf anyway, to keep the run short.
        others = {"int": [("scanf", 'scanf("%d")', 0.5), ("cin", "cin >> int (unsynchronised)", None),
                          ("fread", "fread parser", 1.1)],
                  "long": [("scanf", 'scanf("%lld")', None), ("fread", "fread parser", None)],
                  "double": [("scanf", 'scanf("%lf")', None), ("fread", "fread + strtod", None)],
                  "real": [("scanf", 'scanf("%lf")', 1.0), ("fromchars", "fread + from_chars", 1.5)],
                  "word": [("scanf", 'scanf("%s")', None), ("cin", "cin >> string (unsynchronised)", None),
                           ("fread", "fread tokenizer", None)],
                  "line": [("scanf", "fgets", 1.0), ("cin", "getline(cin) (unsynchronised)", None),
                           ("fread", "fread line splitter", None)],
                  "lineto": [("scanf", "fgets", None)]}
        for kind in ["int", "long", "double", "real", "word", "line", "lineto"]:
            a = "%s x %s" % (calls[kind], counted.get(kind, "10^7"))
            sides = [Side(a, [self.program("bench_read"), "vardex-" + kind, files[kind], counts[kind]])]
            sides += [Side(label, [self.program("bench_read"), "%s-%s" % (family, kind), files[kind], counts[kind]])
                      for family, label, _ in others[kind]]
            times = self.measure(sides)
            for _, label, target in others[kind]:
                self.compare("reading", times, a, label, target)

    def strict(self):
        counts = self.counts()
        ints = self.numbers("ints")
        read = self.program("bench_read")
        strict_file = "validator loop, strict, named file"
        lenient_file = "readInt() loop, lenient, named file"
        strict_stdin = "validator loop, strict, stdin"
        lenient_stdin = "readInt() loop, lenient, stdin"
        checker = "checker: ouf.readInt(), named file"
        floor_stdin = "fread parser, stdin"
        sides = [Side(strict_file, [read, "strict-file", ints, counts]),
                 Side(lenient_file, [read, "lenient-file", ints, counts]),
                 Side(strict_stdin, [read, "strict-stdin", ints, counts], stdin=ints),
                 Side(lenient_stdin, [read, "lenient-stdin", ints, counts], stdin=ints),
                 Side(checker, [read, "vardex-int", ints, counts]),
                 Side(floor_stdin, [read, "floor-stdin", ints, counts], stdin=ints)]
        times = self.measure(sides)
        self.compare("strict", times, strict_file, lenient_file, 1.5)
        self.compare("strict", times, strict_stdin, lenient_stdin, 1.5)
        self.compare("strict", times, strict_stdin, floor_stdin, 1.1)
        self.compare("strict", times, strict_stdin, strict_file, 1.3)
        self.compare("strict", times, strict_stdin, checker)

    def random(self):
        program = self.program("bench_random")
        pairs = [("rnd.next(10^9)", "rnd-int", "mt19937 + uniform_int_distribution(0, 10^9-1)", "mt-int", 20000000),
                 ("rnd.next(1, 10^9)", "rnd-range", "mt19937 + uniform_int_distribution(1, 10^9)", "mt-range",
                  20000000),
                 ("rnd.wnext(10^9, 2)", "rnd-wnext", "max of 3 mt19937 uniform draws", "mt-wnext", 10000000),
                 ("rnd.wnext(10^9, 30)", "rnd-wnext30", "mt19937_64: n * u^(1/31)", "mt-wnext30", 10000000)]
        for a, a_side, b, b_side, count in pairs:
            times = self.measure([Side(a, [program, a_side, str(count)]), Side(b, [program, b_side, str(count)])],
                                 same_checksum=False)
            self.compare("random", times, a, b, per=(count, "draw"))

    def patterns(self):
        program = self.program("bench_random")
        a, b = 'pattern("[a-z]{1,1000000}").matches', "loop over the characters"
        times = self.measure([Side(a, [program, "pattern-matches", "200"]),
                              Side(b, [program, "hand-matches", "200"])])
        self.compare("patterns", times, a, b, per=(200 * 1000000, "char"))
        a, b = 'pattern("[a-zA-Z0-9]{1,20}").next(rnd)', "the same draws by hand"
        times = self.measure([Side(a, [program, "pattern-next", "2000000"]),
                              Side(b, [program, "hand-next", "2000000"])])
        self.compare("patterns", times, a, b, per=(2000000, "string"))

    def growth(self, program, sizes, times, expect):
        """A row with a program's median time at each size and the fitted exponent."""
        medians = [statistics.median(times[i]) for i in range(len(sizes))]
        exponent = fitted_exponent(sizes, medians)
        shown = ", ".join("%.0f" % (t * 1000) for t in medians)
        self.add("growth", "%s at n = %s" % (program, ", ".join(short(n) for n in sizes)), "",
                 shown + " ms", "", "n^%.2f" % exponent, expect)

    def scaled(self, sides_at, count):
        """Runs sides_at(i) (a list of sides) for every size i, all sizes in each round."""
        times = [{} for _ in range(count)]
        for r in range(self.rounds):
            for i in range(count):
                sides = sides_at(i)
                shift = r % len(sides)
                for side in sides[shift:] + sides[:shift]:
                    seconds, text = self.run(side)
                    times[i].setdefault(side.label, []).append(seconds)
                    self.check_answer(side, text)
        return times

    def check_answer(self, side, text):
        expected = self.expected_answers.get(side.label)
        if expected is not None and text.split()[:1] != [expected]:
            raise BenchError("%s printed %r, expected %s" % (" ".join(side.argv), text[:80], expected))

    def programs(self):
        floor = self.program("bench_floor")
        tests = [self.gen_a_test(n, b) for n, b in GEN_A_SIZES]
        sizes = [n for _, n in tests]
        largest = "n = %d" % sizes[-1]
        # gen_a against printing the same numbers the same way.
        times = self.scaled(lambda i: [
            Side("gen_a", [self.program("gen_a"), "-n", GEN_A_SIZES[i][0], "-b", GEN_A_SIZES[i][1]],
                 keep_stdout=False),
            Side("print", [floor, "print-a", tests[i][0]], keep_stdout=False)], len(tests))
        self.compare("programs", times[-1], "gen_a", "print",
                     shown_as=("gen_a writing a test of %s" % largest, "printing the same numbers as gen_a does"))
        self.growth("gen_a", sizes, [t["gen_a"] for t in times], "~1")

        # The hashing programs against reading the same test with the same stream settings.
        self.expected_answers["sol_a_hash"] = "-1"
        for program, setting, target in [("sol_a_hash", "unsync", 3.0), ("sol_a_hash2", "sync", None)]:
            times = self.scaled(lambda i: [
                Side(program, [self.program(program)], stdin=tests[i][0]),
                Side("read", [floor, "read-a", setting], stdin=tests[i][0])], len(tests))
            streams = "unsynchronised" if setting == "unsync" else "synchronised"
            self.compare("programs", times[-1], program, "read", target,
                         shown_as=("%s, gen_a test of %s" % (program, largest),
                                   "reading it (%s streams, into vectors)" % streams))
            self.growth(program, sizes, [t[program] for t in times], "~1")

        # sol_a_naive: near-miss tests of gen_a, and the test with one long window.
        self.expected_answers["sol_a_naive"] = "-1"
        naive = [self.gen_a_test(n, b, "-mw", "30", "-qw", "-30") for n, b in NAIVE_GEN_A_SIZES]
        times = self.scaled(lambda i: [Side("sol_a_naive", [self.program("sol_a_naive")], stdin=naive[i][0])],
                            len(naive))
        self.growth("sol_a_naive (gen_a near misses, windows ~sqrt(n))", [n for _, n in naive],
                    [t["sol_a_naive"] for t in times], "~1.5")
        worst = [self.make("problem_a_worst_%d.txt" % n, [self.program("bench_data"), "problem-a-worst", str(n)])
                 for n in NAIVE_WORST_SIZES]
        times = self.scaled(lambda i: [Side("sol_a_naive", [self.program("sol_a_naive")], stdin=worst[i])],
                            len(worst))
        self.growth("sol_a_naive (one near-miss window of n/2)", NAIVE_WORST_SIZES,
                    [t["sol_a_naive"] for t in times], "~2")

        # sol_b against reading its test.
        b_tests = [self.make("problem_b_%d.txt" % n, [self.program("bench_data"), "problem-b", str(n)])
                   for n in PROBLEM_B_SIZES]
        times = self.scaled(lambda i: [Side("sol_b", [self.program("sol_b")], stdin=b_tests[i]),
                                       Side("read", [floor, "read-b"], stdin=b_tests[i])], len(b_tests))
        self.compare("programs", times[-1], "sol_b", "read",
                     shown_as=("sol_b, n = m = %d" % PROBLEM_B_SIZES[-1], "reading it (synchronised streams)"))
        self.growth("sol_b (n = m)", PROBLEM_B_SIZES, [t["sol_b"] for t in times], "~1 (n log n)")


def first_number(name):
    with open(name, "rb") as f:
        return int(f.read(32).split()[0])


def short(n):
    return "%.3ge%d" % (n / 10 ** int(math.log10(n)), int(math.log10(n))) if n >= 10000 else str(n)


def fitted_exponent(sizes, seconds):
    """Least-squares slope of log(time) over log(size)."""
    xs = [math.log(n) for n in sizes]
    ys = [math.log(max(t, 1e-6)) for t in seconds]
    mx, my = statistics.mean(xs), statistics.mean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


SECTIONS = ["reading", "strict", "random", "patterns", "programs"]


def main():
    parser = argparse.ArgumentParser(description="Side-by-side benchmarks; prints one table of ratios.")
    parser.add_argument("--build", required=True, help="the Release build folder holding bin/")
    parser.add_argument("--rounds", type=int, default=3, help="runs of every side (default 3)")
    parser.add_argument("sections", nargs="*", help="sections to run: %s (default: all)" % ", ".join(SECTIONS))
    args = parser.parse_args()
    for section in args.sections:
        if section not in SECTIONS:
            parser.error("unknown section %s" % section)
    driver = Driver(args.build, max(1, args.rounds))
    try:
        for section in args.sections or SECTIONS:
            print("%s ..." % section, file=sys.stderr, flush=True)
            getattr(driver, section)()
    except BenchError as error:
        print("bench: %s" % error, file=sys.stderr)
        return 1
    driver.print_table()
    return 0


if __name__ == "__main__":
    sys.exit(main())
