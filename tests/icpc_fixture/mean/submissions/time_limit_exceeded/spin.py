# Right, but on inputs of more than five numbers it spins until its CPU time
# is far past any time limit.
import time

n = int(input())
values = list(map(int, input().split()))
while n > 5 and time.process_time() < 30:
    pass
print(f"{sum(values) / n:.9f}")
