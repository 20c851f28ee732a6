"""Two integers of at most 10^6 in absolute value on one line; 42 when so, else 43."""
import re
import sys

text = sys.stdin.buffer.read().decode("ascii", "replace")
match = re.fullmatch(r"(-?\d+) (-?\d+)\n", text)
ok = match is not None and all(v == str(int(v)) and v != "-0" and abs(int(v)) <= 10**6 for v in match.groups())
sys.exit(42 if ok else 43)
