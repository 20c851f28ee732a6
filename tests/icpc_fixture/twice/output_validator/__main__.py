"""First pass: the output must be twice n; then the second pass gets
"back <2n>" (nextpass.in) and must answer n. A folder of Python files:
__main__.py is its entry point, feedback.py a module beside it."""
import os
import sys

from feedback import verdict as say

input_file, answer_file, feedback = sys.argv[1:4]
with open(input_file) as f:
    words = f.read().split()
output = sys.stdin.read().split()


def verdict(code, message):
    say(feedback, code, message)


if words[0] == "back":
    expected = int(words[1]) // 2
    if output != [str(expected)]:
        verdict(43, f"second pass: expected {expected}")
    verdict(42, "both passes right")
if output != [str(2 * int(words[0]))]:
    verdict(43, "first pass: expected twice the number")
with open(os.path.join(feedback, "nextpass.in"), "w") as f:
    f.write(f"back {output[0]}\n")
verdict(42, "first pass right")
