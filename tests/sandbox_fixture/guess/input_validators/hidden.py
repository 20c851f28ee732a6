import re
import sys

data = sys.stdin.buffer.read()
match = re.fullmatch(rb"([1-9]\d{0,3})\n", data)
sys.exit(42 if match and int(match.group(1)) <= 1000 else 43)
