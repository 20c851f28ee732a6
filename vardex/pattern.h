// Patterns: a small regular-expression language for matching and generating
// strings. Characters and classes with repetition counts, concatenation,
// alternation and grouping; matching is greedy and never backtracks into an atom.
//
// A pattern is a tree: an alternation node holds its alternatives, a group node
// the text inside its parentheses, and an atom node the rest of its sequence as
// its only child, so the tree is as deep as the text is long. Building, copying,
// destroying, matching and generating therefore all walk the tree with explicit
// work lists instead of recursion, and every node refers to its text as a range
// of one text shared by the whole tree: a text of any length (100000 'a's,
// 50000 nested parentheses) costs linear time and memory and no deep stack.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "verdicts.h"
#include "random.h"

namespace vardex::detail {

// True when s[pos] is c and not escaped, that is when the run of backslashes
// right before pos has even length (zero included).
inline bool isCommandChar(const std::string& s, unsigned pos, char c) {
    if (pos >= s.length() || s[pos] != c) return false;
    unsigned run = 0;
    while (run < pos && s[pos - 1 - run] == '\\') run++;
    return run % 2 == 0;
}

// The text a node was built from: a range of a text shared by the whole tree
// (the root's own text, or the space-stripped text its parts are cut from).
class PatternText {
public:
    PatternText() = default;
    PatternText(std::shared_ptr<const std::string> text, std::size_t from, std::size_t count)
        : base(std::move(text)), begin(from), length(count) {}

    std::string str() const { return base ? base->substr(begin, length) : std::string(); }

private:
    std::shared_ptr<const std::string> base;
    std::size_t begin = 0;
    std::size_t length = 0;
};

struct PatternBuilder;

}  // namespace vardex::detail

class pattern {
public:
    vardex::detail::PatternText s;   // the text given to this node's constructor; see src()
    std::vector<pattern> children;   // alternatives, a group's content, or the rest of a sequence
    std::vector<char> chars;         // the atom's characters, sorted as signed chars, duplicates kept
    int from = 0;                    // fewest repetitions of the atom
    int to = 0;                      // most repetitions; 0 for structural nodes, INT_MAX for no bound

    // No atom and no children: accepts only the empty string and generates it.
    pattern() = default;
    // Parses the text; an illegal text ends the run with a failure.
    pattern(std::string text);

    pattern(const pattern& other);
    pattern(pattern&& other) noexcept = default;
    pattern& operator=(const pattern& other);
    pattern& operator=(pattern&& other) noexcept;
    ~pattern() { releaseChildren(); }

    std::string src() const { return s.str(); }

    // Whether the whole of text (from pos to its end) is accepted. A position
    // past the end of text is never accepted.
    bool matches(const std::string& text) const { return matches(text, 0); }
    bool matches(const std::string& text, std::size_t pos) const;

    // A random string of the pattern; the draws from random are made node by node,
    // depth first: the count and the characters of an atom, then the choice of a child.
    std::string next(random_t& random) const;

private:
    std::uint64_t accepted[4] = {};   // chars as a set of bytes, for matching

    bool accepts(char c) const {
        const unsigned byte = static_cast<unsigned char>(c);
        return (accepted[byte >> 6] >> (byte & 63)) & 1u;
    }

    // This node's own fields, without its children.
    void copyNodeFrom(const pattern& other) {
        s = other.s;
        chars = other.chars;
        from = other.from;
        to = other.to;
        std::copy(other.accepted, other.accepted + 4, accepted);
    }

    // Destroys the subtree one node at a time.
    void releaseChildren() noexcept {
        std::vector<pattern> pending = std::move(children);
        children.clear();
        while (!pending.empty()) {
            pattern last = std::move(pending.back());
            pending.pop_back();
            for (pattern& child : last.children) pending.push_back(std::move(child));
            last.children.clear();
        }
    }

    friend struct vardex::detail::PatternBuilder;
};

inline pattern::pattern(const pattern& other) {
    copyNodeFrom(other);
    // Copies the subtree one node at a time; each children vector is sized once,
    // so the addresses kept in the work list stay valid.
    std::vector<std::pair<pattern*, const pattern*>> work = {{this, &other}};
    while (!work.empty()) {
        auto [target, source] = work.back();
        work.pop_back();
        target->children.resize(source->children.size());
        for (std::size_t i = 0; i < source->children.size(); i++) {
            target->children[i].copyNodeFrom(source->children[i]);
            work.push_back({&target->children[i], &source->children[i]});
        }
    }
}

inline pattern& pattern::operator=(const pattern& other) {
    if (this != &other) {
        pattern copy(other);
        *this = std::move(copy);
    }
    return *this;
}

inline pattern& pattern::operator=(pattern&& other) noexcept {
    if (this != &other) {
        // other may be a node of this very tree: take it out before releasing.
        pattern taken(std::move(other));
        releaseChildren();
        copyNodeFrom(taken);
        children = std::move(taken.children);
    }
    return *this;
}

namespace vardex::detail {

// Reads a bound the way the "%d" conversion does (leading white space, a sign,
// digits, anything after them ignored), but refuses a value outside int instead
// of leaving it undefined.
inline bool readPatternBound(const std::string& text, int& value) {
    std::size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) i++;
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.length() || text[i] < '0' || text[i] > '9') return false;
    long long magnitude = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; i++) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL) return false;
    }
    if (!negative && magnitude > 2147483647LL) return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// Builds the tree of a pattern text in one pass over it, node by node in the
// order a recursive descent would (a node, then its children in text order), so
// the first illegal part met is the one reported.
//
// Every node's text is a range [begin, end) of the space-stripped text t. The
// parenthesis depth is a prefix sum over t, so the depth scan that decides
// whether a node's text is balanced, where it splits into alternatives and
// whether it is one group comes down to O(1) tests per node:
// - the root's text is scanned in full;
// - an alternative or a group's content is balanced whenever its parent is,
//   and a group's top-level bars are those whose innermost open parenthesis is
//   the group's own;
// - the rest after an atom is balanced exactly when the atom's text holds as
//   many "(" as ")" (a literal "(" or ")" atom leaves the rest unbalanced), and
//   never splits, as its parent did not.
// Escapes follow one rule: a character is escaped when an odd run of
// backslashes stands right before it. Parts are cut only after an even run, so
// the parity computed once over t holds in every part.
struct PatternBuilder {
    static constexpr int NONE = -1;

    std::shared_ptr<const std::string> text;   // t
    std::vector<unsigned char> escaped;
    std::vector<int> depth;      // depth[i]: parentheses open before position i
    std::vector<int> closing;    // for an unescaped "(": its matching ")", or NONE
    std::vector<int> firstBar;   // for an unescaped "(": first "|" directly inside it
    std::vector<int> nextBar;    // for a "|": the next one with the same innermost "("

    struct Job {
        pattern* node;
        std::size_t begin;
        std::size_t end;
        bool balanced;   // the depth scan of this node's text passes
        int barsOf;      // NONE, ROOT, or the "(" whose top-level bars split this text
    };
    static constexpr int ROOT = -2;

    const std::string& t() const { return *text; }

    bool command(std::size_t i, char c) const { return t()[i] == c && !escaped[i]; }

    [[noreturn]] void illegal(std::size_t begin, std::size_t end) const {
        fail("pattern: Illegal pattern (or part) \"" + t().substr(begin, end - begin) + "\"");
    }

    // t: the text without its unescaped spaces (an escaped space keeps its backslash).
    static std::string stripSpaces(const std::string& s) {
        std::string stripped;
        stripped.reserve(s.length());
        std::size_t run = 0;   // backslashes right before position i
        for (std::size_t i = 0; i < s.length(); i++) {
            if (!(s[i] == ' ' && run % 2 == 0)) stripped += s[i];
            run = s[i] == '\\' ? run + 1 : 0;
        }
        return stripped;
    }

    void analyse() {
        const std::string& t = this->t();
        const std::size_t n = t.length();
        escaped.assign(n, 0);
        depth.assign(n + 1, 0);
        closing.assign(n, NONE);
        firstBar.assign(n, NONE);
        nextBar.assign(n, NONE);
        std::vector<int> lastBar(n, NONE);
        std::vector<int> open;
        std::size_t run = 0;
        for (std::size_t i = 0; i < n; i++) {
            escaped[i] = run % 2;
            run = t[i] == '\\' ? run + 1 : 0;
            depth[i + 1] = depth[i];
            if (command(i, '(')) {
                depth[i + 1]++;
                open.push_back(static_cast<int>(i));
            } else if (command(i, ')')) {
                depth[i + 1]--;
                if (!open.empty()) {
                    closing[open.back()] = static_cast<int>(i);
                    open.pop_back();
                }
            } else if (command(i, '|') && !open.empty()) {
                const int owner = open.back();
                if (lastBar[owner] == NONE)
                    firstBar[owner] = static_cast<int>(i);
                else
                    nextBar[lastBar[owner]] = static_cast<int>(i);
                lastBar[owner] = static_cast<int>(i);
            }
        }
    }

    // The depth scan of the whole text: no character other than a parenthesis
    // at a negative depth, and depth 0 at the end. Collects the top-level bars.
    bool scanRoot(std::vector<std::size_t>& splits) const {
        const std::size_t n = t().length();
        bool balanced = depth[n] == 0;
        for (std::size_t i = 0; i < n; i++) {
            if (command(i, '(') || command(i, ')')) continue;
            if (depth[i] < 0) balanced = false;
            if (depth[i] == 0 && command(i, '|')) splits.push_back(i);
        }
        return balanced;
    }

    // Reads a class starting at the "[" at begin; returns the position after its "]".
    std::size_t readClass(const Job& job, std::vector<char>& set) const {
        const std::string& t = this->t();
        std::size_t v = job.begin + 1;
        bool negated = false;
        if (v < job.end && command(v, '^')) {
            negated = true;
            v++;
        }
        bool pending = false;
        char p = 0;
        for (;;) {
            if (v >= job.end) illegal(job.begin, job.end);   // unterminated class
            if (command(v, ']')) {
                if (pending) set.push_back(p);
                v++;
                break;
            }
            if (command(v, '-') && pending) {
                if (v + 1 < job.end && command(v + 1, ']')) {   // a "-" ending the class is literal
                    set.push_back(p);
                    p = '-';
                    v++;
                    continue;
                }
                std::size_t last = v + 1;
                if (last < job.end && t[last] == '\\') last++;
                if (last >= job.end) illegal(job.begin, job.end);   // the text ends inside the range
                const int low = static_cast<signed char>(p);
                const int high = static_cast<signed char>(t[last]);
                if (high < low) illegal(job.begin, job.end);
                for (int c = low; c <= high; c++) set.push_back(static_cast<char>(c));
                pending = false;
                v = last + 1;
                continue;
            }
            if (pending) set.push_back(p);
            if (t[v] == '\\') {
                if (v + 1 >= job.end) illegal(job.begin, job.end);
                p = t[v + 1];
                v += 2;
            } else {
                p = t[v];
                v++;
            }
            pending = true;
        }
        if (negated) {
            // Every byte from 0 to 254 not listed; byte 255 never belongs to a negated class.
            bool listed[256] = {};
            for (char c : set) listed[static_cast<unsigned char>(c)] = true;
            set.clear();
            for (int byte = 0; byte < 255; byte++)
                if (!listed[byte]) set.push_back(static_cast<char>(byte));
        }
        return v;
    }

    // Reads "{...}" bounds starting at the "{" at v; returns the position after the "}".
    std::size_t readBounds(const Job& job, std::size_t v, int& from, int& to) const {
        const std::string& t = this->t();
        std::vector<std::string> numbers;
        std::string current;
        for (v++;; v++) {
            if (v >= job.end) illegal(job.begin, job.end);   // unterminated braces
            if (command(v, ',')) {
                numbers.push_back(current);
                current.clear();
            } else if (command(v, '}')) {
                if (!current.empty()) numbers.push_back(current);
                break;
            } else if (t[v] == '\\') {
                if (v + 1 >= job.end) illegal(job.begin, job.end);
                current += t[++v];
            } else {
                current += t[v];
            }
        }
        if (numbers.empty() || numbers.size() > 2) illegal(job.begin, job.end);
        int values[2] = {0, 0};
        for (std::size_t i = 0; i < numbers.size(); i++)
            if (!readPatternBound(numbers[i], values[i])) illegal(job.begin, job.end);
        from = values[0];
        to = numbers.size() == 1 ? values[0] : values[1];
        if (to < from) illegal(job.begin, job.end);
        return v + 1;
    }

    // Reads the atom at the start of the job's text and its repetition; returns
    // the position after them.
    std::size_t readAtom(const Job& job, pattern& node) const {
        const std::string& t = this->t();
        std::vector<char> set;
        std::size_t v;
        if (command(job.begin, '[')) {
            v = readClass(job, set);
        } else if (t[job.begin] == '\\') {
            // A backslash ending the text escapes nothing: refused rather than
            // read past the end.
            if (job.begin + 1 >= job.end) illegal(job.begin, job.end);
            set.push_back(t[job.begin + 1]);
            v = job.begin + 2;
        } else {
            set.push_back(t[job.begin]);
            v = job.begin + 1;
        }
        node.from = node.to = 1;
        if (v < job.end) {
            if (command(v, '{')) {
                v = readBounds(job, v, node.from, node.to);
            } else if (command(v, '?')) {
                node.from = 0, node.to = 1, v++;
            } else if (command(v, '*')) {
                node.from = 0, node.to = INT_MAX, v++;
            } else if (command(v, '+')) {
                node.from = 1, node.to = INT_MAX, v++;
            }
        }
        std::sort(set.begin(), set.end(),
                  [](char a, char b) { return static_cast<signed char>(a) < static_cast<signed char>(b); });
        for (char c : set) {
            const unsigned byte = static_cast<unsigned char>(c);
            node.accepted[byte >> 6] |= std::uint64_t(1) << (byte & 63);
        }
        node.chars = std::move(set);
        return v;
    }

    void build(pattern& root, const std::string& original) {
        root.s = PatternText(std::make_shared<const std::string>(original), 0, original.length());
        text = std::make_shared<const std::string>(stripSpaces(original));
        analyse();

        std::vector<std::size_t> rootSplits;
        const bool rootBalanced = scanRoot(rootSplits);
        std::vector<Job> jobs = {{&root, 0, t().length(), rootBalanced, ROOT}};
        std::vector<std::size_t> splits;
        while (!jobs.empty()) {
            const Job job = jobs.back();
            jobs.pop_back();
            pattern& node = *job.node;
            if (job.node != &root) node.s = PatternText(text, job.begin, job.end - job.begin);
            if (!job.balanced) illegal(job.begin, job.end);

            splits.clear();
            if (job.barsOf == ROOT)
                splits = rootSplits;
            else if (job.barsOf != NONE)
                for (int bar = firstBar[job.barsOf]; bar != NONE; bar = nextBar[bar]) splits.push_back(bar);

            if (!splits.empty()) {   // alternation: the pieces between the bars, in order
                node.children.resize(splits.size() + 1);
                for (std::size_t i = splits.size() + 1; i-- > 0;) {
                    const std::size_t begin = i == 0 ? job.begin : splits[i - 1] + 1;
                    const std::size_t end = i == splits.size() ? job.end : splits[i];
                    jobs.push_back({&node.children[i], begin, end, true, NONE});
                }
                continue;
            }
            if (job.begin < job.end && command(job.begin, '(') &&
                closing[job.begin] == static_cast<int>(job.end) - 1) {   // group ending the text
                node.children.resize(1);
                jobs.push_back({&node.children[0], job.begin + 1, job.end - 1, true, static_cast<int>(job.begin)});
                continue;
            }
            if (job.begin == job.end) illegal(job.begin, job.end);
            const std::size_t rest = readAtom(job, node);
            if (rest < job.end) {
                node.children.resize(1);
                jobs.push_back({&node.children[0], rest, job.end, depth[rest] == depth[job.begin], NONE});
            }
        }
    }
};

}  // namespace vardex::detail

inline pattern::pattern(std::string text) {
    vardex::detail::PatternBuilder builder;
    builder.build(*this, text);
}

inline bool pattern::matches(const std::string& text, std::size_t pos) const {
    if (pos > text.length()) return false;
    // Alternations still holding untried alternatives, with the position they start from.
    struct Choice {
        const pattern* node;
        std::size_t pos;
        std::size_t next;
    };
    std::vector<Choice> choices;
    const pattern* node = this;
    for (;;) {
        bool alive = true;
        if (node->to > 0) {
            // Greedy: as many as possible up to `to`; counting further could not
            // change the result and would make a chain of atoms quadratic.
            const std::size_t limit = static_cast<std::size_t>(node->to);
            std::size_t count = 0;
            while (count < limit && pos + count < text.length() && node->accepts(text[pos + count])) count++;
            if (static_cast<long long>(count) < node->from)
                alive = false;
            else
                pos += count;
        }
        if (alive) {
            if (node->children.empty()) {
                if (pos == text.length()) return true;
            } else {
                if (node->children.size() > 1) choices.push_back({node, pos, 1});
                node = &node->children[0];
                continue;
            }
        }
        while (!choices.empty() && choices.back().next == choices.back().node->children.size()) choices.pop_back();
        if (choices.empty()) return false;
        Choice& choice = choices.back();
        node = &choice.node->children[choice.next++];
        pos = choice.pos;
    }
}

inline std::string pattern::next(random_t& random) const {
    std::string result;
    const pattern* node = this;
    for (;;) {
        if (node->to == INT_MAX)
            vardex::detail::fail("pattern::next(random_t& rnd): can't process character '*' for generation");
        if (node->to > 0) {
            // The width wraps (to a non-positive value that next refuses) only
            // when it exceeds the int range.
            const int width = static_cast<int>(static_cast<unsigned>(node->to) - static_cast<unsigned>(node->from) + 1u);
            const int count = node->from + random.next(width);
            for (int i = 0; i < count; i++) result += node->chars[random.next(static_cast<int>(node->chars.size()))];
        }
        if (node->children.empty()) return result;
        node = &node->children[random.next(static_cast<int>(node->children.size()))];
    }
}

// The pattern-string draws of random_t, defined here because they need the
// pattern (which itself draws from random_t).
inline std::string random_t::next(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = FMT_TO_RESULT(format, args);
    va_end(args);
    return pattern(text).next(*this);
}

inline std::string random_t::next(const std::string& text) { return pattern(text).next(*this); }
