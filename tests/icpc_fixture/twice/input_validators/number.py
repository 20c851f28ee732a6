import re
import sys

data = sys.stdin.buffer.read()
sys.exit(42 if re.fullmatch(rb"(0|[1-9]\d{0,8})\n", data) else 43)
