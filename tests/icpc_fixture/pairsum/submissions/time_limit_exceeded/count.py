# @EXPECTED_RESULTS@: TIME_LIMIT_EXCEEDED, WRONG_ANSWER
# Counts up to n: right on small inputs, far too slow on large ones.
n = int(input())
a = 0
while a < n // 2:
    a += 1
print(a, n - a)
