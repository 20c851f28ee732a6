"""Output validator: accepts an integer 0 <= x with x * x <= n and writes the
score weight * x / root (root = the largest such x) to score.txt; rejects
anything else. Flags: weight W (default 1)."""
import math
import os
import sys


def main():
    input_file, _answer, feedback = sys.argv[1:4]
    flags = sys.argv[4:]
    weight = float(flags[flags.index("weight") + 1]) if "weight" in flags else 1.0
    with open(input_file) as f:
        n = int(f.read())
    words = sys.stdin.read().split()

    def say(name, text):
        with open(os.path.join(feedback, name), "w") as f:
            f.write(text + "\n")

    if len(words) != 1 or not words[0].lstrip("-").isdigit():
        say("judgemessage.txt", "expected one integer")
        return 43
    x = int(words[0])
    if x < 0 or x * x > n:
        say("judgemessage.txt", f"{x} is not a lower bound of the root")
        return 43
    root = math.isqrt(n)
    say("judgemessage.txt", f"{x} of {root}")
    say("score.txt", f"{weight * x / root:.6f}")
    return 42


sys.exit(main())
