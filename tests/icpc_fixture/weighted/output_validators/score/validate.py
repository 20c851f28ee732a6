"""The maximum, exactly: score 1 when right; a wrong output is rejected with
score.txt 0 (legacy takes a score with every verdict)."""
import os
import sys

feedback = sys.argv[3]
with open(sys.argv[2]) as f:
    expected = f.read().split()
found = sys.stdin.read().split()
right = found == expected
with open(os.path.join(feedback, "score.txt"), "w") as f:
    f.write("1\n" if right else "0\n")
with open(os.path.join(feedback, "judgemessage.txt"), "w") as f:
    f.write("the maximum\n" if right else f"expected {' '.join(expected)}, found {' '.join(found)[:40]}\n")
sys.exit(42 if right else 43)
