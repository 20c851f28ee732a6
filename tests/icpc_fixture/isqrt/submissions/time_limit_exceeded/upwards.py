# Counts upwards to the root: right, but far too slow for large inputs. Slow
# by its CPU clock, not by the count alone (a JIT such as PyPy's counts to
# 10^9 within the limit): it gives up after 10 s of CPU time.
import time

n = int(input())
x = 0
while (x + 1) * (x + 1) <= n:
    x += 1
    if x % 65536 == 0:
        # A step it waits for, up to 1 ms of CPU time: the count stays slow whatever runs it.
        start = time.process_time()
        while time.process_time() - start < 0.001:
            pass
        if start > 10:
            break
print(x)
