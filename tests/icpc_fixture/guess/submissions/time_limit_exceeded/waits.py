# Waits for a word the judge never sends.
input()
print("! 1", flush=True)
