#!/usr/bin/env python3
"""Prints the include graph of the framework headers and checks it.

Usage: include_graph.py [FOLDER]   (default: the vardex/ folder next to tools/)

For each header it prints the project headers it includes. It exits with 1 when
the graph has a cycle, or when a header includes a project header none of whose
declared names it uses; 0 otherwise. A header that declares nothing itself (the
public header, which only gathers the areas) is exempt from the use check. Names are found by a plain text scan:
classes, structs, enums and their values, typedefs, macros, and the functions,
variables and constants declared at namespace level (in the global namespace
or inside namespace blocks such as vardex::detail).
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
IDENT = re.compile(r'[A-Za-z_]\w*')
KEYWORDS = {'operator', 'const', 'constexpr', 'inline', 'static', 'extern', 'noexcept', 'override', 'enum'}


def strip_code(text):
    """The text without comments, string and character literals, and preprocessor lines."""
    text = re.sub(r'//[^\n]*|/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', '""', text)
    return re.sub(r'^\s*#[^\n]*(?:\\\n[^\n]*)*', ' ', text, flags=re.M)


def drop_template_heads(text):
    """Removes 'template <...>' heads, angle brackets balanced."""
    out = []
    i = 0
    for m in re.finditer(r'\btemplate\s*<', text):
        if m.start() < i:
            continue
        out.append(text[i:m.start()])
        depth, j = 1, m.end()
        while j < len(text) and depth:
            depth += {'<': 1, '>': -1}.get(text[j], 0)
            j += 1
        i = j
    out.append(text[i:])
    return ''.join(out)


def top_level_statements(code):
    """Heads of the namespace-level statements: the text up to ';' or the opening brace,
    with the body of an enum kept so that its values count as declared. The body of a
    namespace block is namespace level too."""
    heads = []
    depth = 0
    current = []
    enum_body = None
    for c in code:
        if depth == 0:
            if c == ';':
                heads.append(''.join(current))
                current = []
            elif c == '{':
                head = ''.join(current)
                current = []
                if re.match(r'\s*namespace\b', head):
                    continue   # its statements are read as namespace level; its '}' ends nothing else
                heads.append(head)
                if re.search(r'\benum\b', head):
                    enum_body = []
                depth = 1
            elif c == '}':
                current = []
            else:
                current.append(c)
        else:
            if c == '{':
                depth += 1
            elif c == '}':
                depth -= 1
                if depth == 0 and enum_body is not None:
                    for item in ''.join(enum_body).split(','):
                        m = IDENT.match(item.strip())
                        if m:
                            heads.append('enumerator ' + m.group(0))
                    enum_body = None
            if depth and enum_body is not None:
                enum_body.append(c)
    return heads


def declared_names(text):
    names = set(re.findall(r'^\s*#\s*define\s+([A-Za-z_]\w*)', text, re.M))
    code = drop_template_heads(strip_code(text))
    code = re.sub(r'__attribute__\s*\(\(.*?\)\)|\[\[.*?\]\]', ' ', code, flags=re.S)
    for head in top_level_statements(code):
        head = head.strip()
        if not head:
            continue
        m = re.match(r'enumerator (\w+)$', head)
        if m:
            names.add(m.group(1))
            continue
        m = re.search(r'\b(?:class|struct|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)', head)
        if m and '(' not in head.split(m.group(0))[0]:
            names.add(m.group(1))
            continue
        m = re.match(r'(?:typedef|using)\b.*?\b([A-Za-z_]\w*)\s*(?:=.*)?$', head, re.S)
        if m:
            names.add(m.group(1))
            continue
        # A function or variable: the last name before the first '(', '=', '[' or the end,
        # unless it is qualified (a member defined out of its class) or an operator.
        cut = re.split(r'[(=\[]', head, maxsplit=1)[0]
        m = re.search(r'(::\s*)?(~?[A-Za-z_]\w*)\s*$', cut)
        if m and not m.group(1) and m.group(2) not in KEYWORDS and 'operator' not in cut:
            names.add(m.group(2))
    return names


def used_names(text):
    return set(IDENT.findall(strip_code(text)))


def load(folder):
    headers = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith('.h'):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                headers[name] = f.read()
    return headers


def find_cycle(graph):
    """One cycle as a list of headers, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'vardex')
    headers = load(folder)
    graph = {name: INCLUDE.findall(text) for name, text in headers.items()}
    declared = {name: declared_names(text) for name, text in headers.items()}
    problems = []
    for name in sorted(graph):
        print(name + (' -> ' + ', '.join(graph[name]) if graph[name] else ''))
        uses = used_names(headers[name])
        for target in graph[name]:
            if target not in headers:
                problems.append('%s includes %s, which is not in %s' % (name, target, folder))
            elif declared[name] and not declared[target] & uses:
                problems.append('%s includes %s but uses none of its names' % (name, target))
    cycle = find_cycle(graph)
    if cycle:
        problems.append('include cycle: ' + ' -> '.join(cycle))
    for problem in problems:
        print('error: ' + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
