import time

n = int(input())
values = list(map(int, input().split()))
if n > 100:
    # Far past the time limit by its own clock, and ends by itself.
    while time.process_time() < 30:
        pass
print(max(values))
