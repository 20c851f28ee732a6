"""The verdict of a pass: its message in judgemessage.txt, its exit code."""
import os
import sys


def verdict(feedback, code, message):
    with open(os.path.join(feedback, "judgemessage.txt"), "w") as f:
        f.write(message + "\n")
    sys.exit(code)
