words = input().split()
print(int(words[1]) // 2 if words[0] == "back" else 2 * int(words[0]))
