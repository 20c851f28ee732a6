"""n, then n integers of at most 10^9 in absolute value, one line each;
--max-n N bounds n (at most the constant max_n)."""
import sys

args = sys.argv[1:]
max_n = int(args[args.index("--max-n") + 1]) if "--max-n" in args else int("{{max_n}}")


def refuse(why):
    print(why, file=sys.stderr)
    sys.exit(43)


text = sys.stdin.buffer.read().decode("ascii", "replace")
lines = text.split("\n")
if not text.endswith("\n") or len(lines) != 3:
    refuse("expected two lines")
try:
    n = int(lines[0])
    values = [int(v) for v in lines[1].split(" ")]
except ValueError:
    refuse("not integers")
if lines[0] != str(n) or not 1 <= n <= max_n:
    refuse(f"n = {lines[0]} is outside 1..{max_n}")
if len(values) != n or " ".join(map(str, values)) != lines[1] or any(abs(v) > 10**9 for v in values):
    refuse("the values are not n integers of at most 10^9, one space apart")
sys.exit(42)
