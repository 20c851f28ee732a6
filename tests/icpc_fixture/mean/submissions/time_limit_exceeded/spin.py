# Right, but spins for ever on inputs of more than five numbers.
n = int(input())
values = list(map(int, input().split()))
while n > 5:
    pass
print(f"{sum(values) / n:.9f}")
