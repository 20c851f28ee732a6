# @EXPECTED_SCORE@: 40
n = int(input())
values = list(map(int, input().split()))
print(max(values) if n <= 10 else values[0])
