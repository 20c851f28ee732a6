"""The ICPC problem package format: the languages and files it names."""
