# How the setters made the large tests; the format does not define this file.
for i in range(12):
    print((i * 37) % 101 - 50)
