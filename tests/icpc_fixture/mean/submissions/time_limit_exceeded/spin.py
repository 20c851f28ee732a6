# Right, but spins for ever on inputs of more than three numbers.
n = int(input())
values = list(map(int, input().split()))
while n > 3:
    pass
print(f"{sum(values) / n:.9f}")
