# Counts upwards to the root: right, but far too slow for large inputs.
n = int(input())
x = 0
while (x + 1) * (x + 1) <= n:
    x += 1
print(x)
