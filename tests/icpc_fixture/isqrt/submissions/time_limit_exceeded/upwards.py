# Counts upwards to the root: right, but far too slow for large inputs. On a
# large input it stands for that count by spending CPU time until its clock
# is far past any time limit (a fixed count would finish in time on a fast
# machine or another interpreter).
import math
import time

n = int(input())
if n > 10**6:
    while time.process_time() < 30:
        pass
    print(math.isqrt(n))
else:
    x = 0
    while (x + 1) * (x + 1) <= n:
        x += 1
    print(x)
