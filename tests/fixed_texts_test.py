#!/usr/bin/env python3
"""The framework's fixed texts: tests/fixed_texts.txt lists every message and
label of vardex/ whose bytes are fixed, and the release notes the help prints
are the notes of CHANGELOG.md.

The table and the headers must agree: each text of the table is a text of the
headers, and each text of the headers is in the table. A text of the headers is
a string literal (adjacent literals joined, as the compiler joins them) that
holds a letter once its printf conversions are removed, outside static_assert
and #error, other than an fopen mode and other than the release notes. So a
message changed in the code fails here until the table says the change is
meant, and a new one joins the table, where it is fixed from then on."""
import ast
import os
import re
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VARDEX = os.path.join(ROOT, 'vardex')
TABLE = os.path.join(ROOT, 'tests', 'fixed_texts.txt')
CHANGELOG = os.path.join(ROOT, 'CHANGELOG.md')

LITERAL = r'"(?:\\.|[^"\\\n])*"'
CONVERSION = re.compile(r'%[-+ #0-9.*]*(?:ll|l|h|z)?[diouxXeEfgGcsp%]')
FOPEN_MODE = re.compile(r'^[rwabt+]{1,3}$')


def decode(literal):
    """The bytes a C string literal stands for, as text."""
    return ast.literal_eval(literal)


def literal_groups(code):
    """(start offset, joined text) of each run of adjacent string literals in code whose
    comments are already removed."""
    groups = []
    for m in re.finditer(r'(?:%s\s*)+' % LITERAL, code):
        parts = re.findall(LITERAL, m.group(0))
        groups.append((m.start(), ''.join(decode(p) for p in parts)))
    return groups


def without_comments(text):
    """The text with its comments and character literals blanked; string literals stay."""
    out = []
    for m in re.finditer(r'//[^\n]*|/\*.*?\*/|%s|\'(?:\\.|[^\'\\\n])*\'|.' % LITERAL, text, re.S):
        piece = m.group(0)
        out.append(' ' if piece.startswith(('//', '/*', "'")) else piece)
    return ''.join(out)


def spans(code, opener):
    """The (start, end) offsets of each `opener(...)` call or `opener[...] = {...}` list."""
    found = []
    for m in re.finditer(opener, code):
        depth, i = 0, m.end()
        while i < len(code):
            depth += {'(': 1, '{': 1, ')': -1, '}': -1}.get(code[i], 0)
            i += 1
            if depth == 0 and code[i - 1] in ')}':
                break
        found.append((m.start(), i))
    return found


def header_texts():
    """{text: first place} of the headers' texts, and the release notes in order."""
    texts = {}
    notes = []
    for name in sorted(os.listdir(VARDEX)):
        if not name.endswith('.h'):
            continue
        with open(os.path.join(VARDEX, name), encoding='utf-8') as f:
            code = without_comments(f.read())
        code = re.sub(r'^[ \t]*#[ \t]*(?:include|error|pragma)[^\n]*', ' ', code, flags=re.M)
        skipped = spans(code, r'\bstatic_assert\s*(?=\()')
        note_spans = spans(code, r'\blatestFeatures\s*\[\s*\]\s*=\s*(?=\{)')
        for start, text in literal_groups(code):
            if any(a <= start < b for a, b in skipped):
                continue
            if any(a <= start < b for a, b in note_spans):
                notes.append(text)
                continue
            if FOPEN_MODE.match(text) or not re.search(r'[A-Za-z]', CONVERSION.sub('', text)):
                continue
            texts.setdefault(text, '%s:%d' % (name, code.count('\n', 0, start) + 1))
    return texts, notes


def table_texts():
    texts = []
    with open(TABLE, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if line and not line.startswith('#'):
                texts.append((decode(line), number))
    return texts


class FixedTextsTest(unittest.TestCase):
    def test_every_text_of_the_headers_is_in_the_table_and_no_other(self):
        code, _ = header_texts()
        table = table_texts()
        in_table = {text for text, _ in table}
        missing = ['%s: %r' % (place, text) for text, place in sorted(code.items(), key=lambda item: item[1])
                   if text not in in_table]
        stale = ['fixed_texts.txt:%d: %r' % (number, text) for text, number in table if text not in code]
        self.assertEqual(missing, [], 'texts of the headers that the table lacks')
        self.assertEqual(stale, [], 'texts of the table that no header holds')
        repeated = sorted({text for text, _ in table if [t for t, _ in table].count(text) > 1})
        self.assertEqual(repeated, [], 'texts listed twice')

    def test_the_help_prints_the_release_notes_of_the_changelog(self):
        _, notes = header_texts()
        with open(CHANGELOG, encoding='utf-8') as f:
            # Code spans are markdown only: the help prints the text between the backticks.
            changelog = [line[2:].rstrip('\n').replace('`', '') for line in f if line.startswith('- ')]
        self.assertGreater(len(notes), 0)
        self.assertEqual(notes, changelog)


if __name__ == '__main__':
    unittest.main()
