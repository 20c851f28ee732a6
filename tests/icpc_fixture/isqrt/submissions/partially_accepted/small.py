# @EXPECTED_SCORE@: 30..31
# Counts upwards up to 1000: the whole root of small inputs, 1000 of a large one.
n = int(input())
x = 0
while (x + 1) * (x + 1) <= n and x < 1000:
    x += 1
print(x)
