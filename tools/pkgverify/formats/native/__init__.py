"""The tool's own package files: package.txt, its conventions, its statements and new problems."""
