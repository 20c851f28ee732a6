n = int(input())
values = list(map(int, input().split()))
print(max(values) if n <= 100 else 0)
