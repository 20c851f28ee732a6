#!/usr/bin/env python3
"""Prints the import graph of the package tool and checks it against its layers.

Usage: import_graph.py [FOLDER]   (default: the pkgverify/ folder next to this file)

For each module it prints the modules of the tool it imports: at the top of
the file, inside functions, and for type checking only, all alike. It exits
with 1 when the graph has a cycle or a module imports a module of a layer
above its own; 0 otherwise. The layers, bottom first, are the entries of
LAYERS: a module of the tool's top folder is a layer of its own, a
sub-package is one layer with every module below it. Within a layer any
import goes, as long as no cycle forms.
"""
from __future__ import annotations

import ast
import os
import sys

# Bottom first: each may import only from its own layer and those before it.
LAYERS = ("errors", "reporting", "model", "system", "build", "engine", "formats", "report", "cli")


def modules(folder: str, package: str) -> dict[str, str]:
    """Module name (package.sub.module) -> path, for every .py under folder."""
    found = {}
    for base, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if d != "__pycache__")
        for name in sorted(files):
            if not name.endswith(".py"):
                continue
            relative = os.path.relpath(os.path.join(base, name), folder)[:-3].split(os.sep)
            if relative[-1] == "__init__":
                relative = relative[:-1]
            found[".".join([package] + relative)] = os.path.join(base, name)
    return found


def imports_of(module: str, path: str, known: dict[str, str]) -> set[str]:
    """The modules of the tool that one module imports, wherever the import stands."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    is_package = os.path.basename(path) == "__init__.py"
    here = module.split(".") if is_package else module.split(".")[:-1]
    found: set[str] = set()

    def resolve(name: str) -> None:
        # The longest known module the name starts with (a name imported from a module is no module).
        parts = name.split(".")
        while parts:
            candidate = ".".join(parts)
            if candidate in known:
                if candidate != module:
                    found.add(candidate)
                return
            parts.pop()

    root = module.split(".")[0]
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for alias in node.names:
                if alias.name.split(".")[0] == root:
                    resolve(alias.name)
        elif isinstance(node, ast.ImportFrom):
            if node.level:
                base = here[:len(here) - node.level + 1]
                target = ".".join(base + ([node.module] if node.module else []))
            elif node.module and node.module.split(".")[0] == root:
                target = node.module
            else:
                continue
            for alias in node.names:
                if f"{target}.{alias.name}" in known:
                    resolve(f"{target}.{alias.name}")
                else:
                    resolve(target)
    return found


def layer_of(module: str) -> int:
    """The index of a module's layer in LAYERS; -1 for the package itself, which may be imported by all."""
    parts = module.split(".")
    if len(parts) == 1:
        return -1
    name = parts[1]
    if name not in LAYERS:
        raise KeyError(name)
    return LAYERS.index(name)


def find_cycles(graph: dict[str, set[str]]) -> list[list[str]]:
    """The strongly connected components of more than one module (Tarjan), each sorted."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    stack: list[str] = []
    on_stack: set[str] = set()
    cycles: list[list[str]] = []

    def visit(node: str) -> None:
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return cycles


def check(folder: str) -> tuple[dict[str, set[str]], list[str]]:
    """The graph and every problem found in it."""
    package = os.path.basename(os.path.normpath(folder))
    known = modules(folder, package)
    graph = {module: imports_of(module, path, known) for module, path in known.items()}
    problems = []
    for module in sorted(graph):
        try:
            own = layer_of(module)
        except KeyError as e:
            problems.append(f"{module}: not in a layer ({e.args[0]} is none of {', '.join(LAYERS)})")
            continue
        for target in sorted(graph[module]):
            try:
                theirs = layer_of(target)
            except KeyError:
                continue   # named once, as a module of its own
            if theirs > own:
                problems.append(f"{module} imports {target}: layer {LAYERS[theirs]} is above {LAYERS[own]}")
    for cycle in find_cycles(graph):
        problems.append(f"import cycle of {len(cycle)} modules: {', '.join(cycle)}")
    return graph, problems


def main(argv: list[str]) -> int:
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "pkgverify")
    graph, problems = check(folder)
    for module in sorted(graph):
        targets = sorted(graph[module])
        print(module + (" -> " + ", ".join(targets) if targets else ""))
    for problem in problems:
        print("error: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
