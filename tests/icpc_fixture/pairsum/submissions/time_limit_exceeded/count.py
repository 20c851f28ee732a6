# @EXPECTED_RESULTS@: TIME_LIMIT_EXCEEDED, WRONG_ANSWER
# Counts up to n: right on small inputs, far too slow on large ones. Slow by
# its CPU clock, not by the count alone (a JIT such as PyPy's counts to 10^9
# within the limit): it gives up after 10 s of CPU time.
import time

n = int(input())
a = 0
while a < n // 2:
    a += 1
    if a % 65536 == 0:
        # A step it waits for, up to 1 ms of CPU time: the count stays slow whatever runs it.
        start = time.process_time()
        while time.process_time() - start < 0.001:
            pass
        if start > 10:
            break
print(a, n - a)
