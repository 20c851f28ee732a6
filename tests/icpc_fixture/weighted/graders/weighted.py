"""The group's score: its weight (grader_flags: weight W) times the share of
its tests passed; accepted when one test is."""
import sys

args = sys.argv[1:]
weight = float(args[args.index("weight") + 1])
results = [line.split() for line in sys.stdin if line.strip()]
passed = sum(1 for verdict, _ in results if verdict == "AC")
verdict = "AC" if passed else results[0][0]
print(verdict, weight * passed / len(results))
