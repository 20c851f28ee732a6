"""The answer is the largest value of the input, alone on a line."""
import sys

with open(sys.argv[1]) as f:
    values = [int(v) for v in f.read().split()[1:]]
answer = sys.stdin.read()
if answer != f"{max(values)}\n":
    print(f"the answer should be {max(values)} and a line end, found {answer!r}", file=sys.stderr)
    sys.exit(43)
sys.exit(42)
