"""The formats a problem is read from and written to, each with the rules that judge it."""
