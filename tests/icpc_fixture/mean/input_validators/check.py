"""n (1..1000) on the first line, then n integers of absolute value at most
1000000 separated by single spaces; exit 42 when the input is so, else 43."""
import re
import sys


def main():
    data = sys.stdin.buffer.read().decode("ascii", "replace")
    match = re.fullmatch(r"(\d+)\n(-?\d+(?: -?\d+)*)\n", data)
    if not match:
        return 43
    n = int(match.group(1))
    values = match.group(2).split(" ")
    if not 1 <= n <= 1000 or len(values) != n or match.group(1) != str(n):
        return 43
    for v in values:
        if v != str(int(v)) or v == "-0" or abs(int(v)) > 10**6:
            return 43
    return 42


sys.exit(main())
