# Asks once, then stops without an answer.
print("? 500", flush=True)
input()
