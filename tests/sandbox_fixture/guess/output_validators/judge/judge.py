"""Interactive judge: the hidden number from the input file; answers the
questions on standard output, reads them on standard input."""
import sys

feedback = sys.argv[3]


def verdict(code, message):
    with open(feedback + "/judgemessage.txt", "w") as f:
        f.write(message + "\n")
    sys.exit(code)


hidden = int(open(sys.argv[1]).read())
for asked in range(12):
    words = sys.stdin.readline().split()
    if len(words) != 2 or words[0] not in "?!":
        verdict(43, "expected '? x' or '! x'")
    if words[0] == "!":
        verdict(42 if int(words[1]) == hidden else 43, "answered " + words[1])
    print("<" if hidden < int(words[1]) else ">" if hidden > int(words[1]) else "=", flush=True)
verdict(43, "too many questions")
