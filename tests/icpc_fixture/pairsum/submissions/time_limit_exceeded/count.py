# @EXPECTED_RESULTS@: TIME_LIMIT_EXCEEDED, WRONG_ANSWER
# Counts up to n: right on small inputs, far too slow on large ones. On a
# large input it stands for a count of n steps by spending CPU time until its
# clock is far past any time limit (a fixed count would finish in time on a
# fast machine or another interpreter).
import time

n = int(input())
if n > 10**6:
    while time.process_time() < 30:
        pass
    print(n // 2, n - n // 2)
else:
    a = 0
    while a < n // 2:
        a += 1
    print(a, n - a)
