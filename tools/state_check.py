#!/usr/bin/env python3
"""Checks that the framework keeps what a run changes in its one state object.

Usage: state_check.py [FOLDER]   (default: the vardex/ folder next to tools/)

Every variable the headers give static storage (at namespace level, in the
global namespace or inside namespace blocks; as a static data member; as a
function-local static) must be a constant, a reference (a name for a part of
the state), an extern declaration, the state object itself, or one of the
scratch spaces listed in SCRATCH with the reason no call relies on what an
earlier one left in them. Anything else is a mutable global outside the state,
which vardexReset would leave behind between in-process runs.

Prints one line per offender, FILE:LINE: name: why, and exits with 1; exits
with 0 when there is none. The scan is textual: comments and literals are
blanked, braces give the scopes, and a statement is a variable when it is not a
function, a type or a using-declaration.
"""
import os
import re
import sys

from include_graph import drop_template_heads

STATE_OBJECT = 'state'
SCRATCH = {
    'formatBuffer': 'the shared formatting buffer: each formatting step writes it before reading it',
    'stream': "vtos's text stream for doubles: emptied and cleared before each use",
}

IDENT = re.compile(r'[A-Za-z_]\w*')
NOT_VARIABLES = re.compile(r'^(using|typedef|friend|static_assert|namespace|return|template|enum|class|struct|union)\b')
ACCESS = re.compile(r'\b(public|private|protected)\s*:(?!:)')


def blank(text):
    """The text with comments, string and character literals and preprocessor lines
    replaced by blanks, line ends kept, so that offsets keep their line numbers."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^[ \t]*#[^\n]*(?:\\\n[^\n]*)*',
                         re.S | re.M)

    def keep_lines(m):
        s = m.group(0)
        if s.startswith('"') or s.startswith("'"):
            return s[0] + ' ' * (len(s) - 2) + s[-1]
        return re.sub(r'[^\n]', ' ', s)

    return pattern.sub(keep_lines, text)


def simplify(head):
    """A statement head without template heads, attributes and access labels, with
    operator names (operator=, operator()) shortened to 'operator'."""
    head = drop_template_heads(head)
    head = re.sub(r'\[\[.*?\]\]|__attribute__\s*\(\(.*?\)\)|alignas\s*\([^)]*\)', ' ', head, flags=re.S)
    head = ACCESS.sub(' ', head)
    head = re.sub(r'\boperator\s*(\(\s*\)|[^\s(\w][^\s(]*|\w+)', 'operator', head)
    return ' '.join(head.split())


def without_angles(text):
    """The text with template argument lists <...> removed (balanced, one level at a time)."""
    previous = None
    while previous != text:
        previous = text
        text = re.sub(r'<[^<>]*>', '', text)
    return text


def top_level(text, chars):
    """Positions of the characters of `chars` in text outside (), [] and <...> pairs."""
    depth = 0
    found = []
    for i, c in enumerate(text):
        if c in '([':
            depth += 1
        elif c in ')]':
            depth -= 1
        elif depth == 0 and c in chars:
            found.append(i)
    return found


def scope_kind(head):
    """What a '{' after this head opens: a namespace, a class, an enum, a function body
    (also control statements and lambdas), or an initializer that belongs to the statement."""
    h = simplify(head)
    if re.match(r'^(inline\s+)?namespace\b', h) or re.match(r'^extern\s*"\s*"$', h):
        return 'namespace'
    if re.search(r'\benum\b', h) and '=' not in h:
        return 'enum'
    if re.match(r'^(class|struct|union)\b', h) and '(' not in without_angles(h):
        return 'class'
    equals = top_level(h, '=')
    paren = h.find('(')
    if equals and (paren < 0 or equals[0] < paren):
        return 'init'
    if paren >= 0 or h.endswith(('else', 'do', 'try')) or h == '':
        return 'function'
    return 'init'   # a brace initializer: T name{...}


def variable(statement):
    """(name, is_allowed, why) for a statement that defines or declares a variable, else None."""
    s = simplify(statement)
    if not s or NOT_VARIABLES.match(s) or s.startswith('extern '):
        return None
    if re.match(r'^(class|struct|union|enum)\s+\w+$', s):
        return None
    declarator = s
    equals = top_level(s, '=')
    if equals:
        declarator = s[:equals[0]]
    brace = declarator.find('{')
    if brace >= 0:
        declarator = declarator[:brace]
    paren = declarator.find('(')
    if paren >= 0:
        inside = declarator[paren + 1:]
        # T name(literal): a variable; anything else with a parenthesis is a function,
        # or a pointer or reference to an array or a function, judged below by its '&'.
        if not re.match(r'\s*[-\d"\'{]', inside) and not re.match(r'[^(]*\(\s*&', declarator[:paren + 1] + inside):
            return None
    words = IDENT.findall(re.sub(r'\[[^\]]*\]', ' ', declarator))
    if not words:
        return None
    name = words[-1]
    if name in ('operator', 'override', 'const', 'noexcept'):
        return None
    if re.search(r'&', declarator):
        return name, True, 'a reference'
    if re.search(r'\bconstexpr\b', declarator):
        return name, True, 'a constant'
    star = declarator.rfind('*')
    if star >= 0:
        constant = re.search(r'\bconst\b', declarator[star:]) is not None
    else:
        constant = re.search(r'\bconst\b', declarator) is not None
    if constant:
        return name, True, 'a constant'
    if name == STATE_OBJECT:
        return name, True, 'the state object'
    if name in SCRATCH:
        return name, True, 'scratch space: ' + SCRATCH[name]
    return name, False, 'a mutable variable outside the state object'


def offenders(path, text):
    code = blank(text)
    found = []
    scopes = ['namespace']   # the kind of each open scope
    start = 0                # where the current statement starts
    i = 0
    n = len(code)

    def check(statement, offset, kind):
        stripped = simplify(statement)
        if kind == 'class' and not re.search(r'\bstatic\b', stripped):
            return
        if kind == 'function' and not re.match(r'^(static|thread_local)\b', stripped):
            return
        result = variable(statement)
        if result and not result[1]:
            line = code.count('\n', 0, offset + len(statement) - len(statement.lstrip())) + 1
            found.append('%s:%d: %s: %s' % (path, line, result[0], result[2]))

    while i < n:
        c = code[i]
        if c == ';':
            check(code[start:i], start, scopes[-1])
            start = i + 1
        elif c == '{':
            kind = scope_kind(code[start:i])
            if kind == 'init':
                depth, j = 1, i + 1   # the braces belong to the statement
                while j < n and depth:
                    depth += {'{': 1, '}': -1}.get(code[j], 0)
                    j += 1
                i = j
                continue
            if kind == 'enum':
                depth, j = 1, i + 1
                while j < n and depth:
                    depth += {'{': 1, '}': -1}.get(code[j], 0)
                    j += 1
                i = j
                start = i
                continue
            if scopes[-1] == 'function':
                kind = 'function'
            scopes.append(kind)
            start = i + 1
        elif c == '}':
            if len(scopes) > 1:
                scopes.pop()
            start = i + 1
        i += 1
    return found


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'vardex')
    problems = []
    for name in sorted(os.listdir(folder)):
        if name.endswith('.h'):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                problems += offenders(name, f.read())
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
