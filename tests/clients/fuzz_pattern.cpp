// Fuzz target: a pattern built from a fuzzed text, matched against fuzzed
// strings, copied, and used to generate strings.
//
// Input layout:
//   byte 0   bits 0-2: how many strings to generate with next (0 to 7)
//            bit 3: match from the position given by byte 1 as well
//   byte 1   that position
//   then     the pattern text, up to the first NUL byte
//   the rest the strings to match, separated by NUL bytes
//
// Generation is asked only of patterns whose longest string is at most
// maxGenerated characters: a pattern such as "a{1000000000}" makes next build
// a string of that length, as asked, which is the caller's choice and not a
// fault. Every result is printed on standard output; the generator returns.
#include "vardex.h"

#include "fuzz_harness.h"

namespace {

const long long maxGenerated = 100000;

// The longest string next can produce (atoms repeated at most `to` times;
// an unbounded atom ends generation with a failure, so it adds nothing).
long long longestGenerated(const pattern& root) {
    struct Item {
        const pattern* node;
        long long before;   // the length generated before this node
    };
    long long longest = 0;
    std::vector<Item> work = {{&root, 0}};
    while (!work.empty()) {
        const Item item = work.back();
        work.pop_back();
        long long length = item.before;
        if (item.node->to > 0 && item.node->to != INT_MAX) length += item.node->to;
        longest = std::max(longest, length);
        if (longest > maxGenerated) return longest;
        for (const pattern& child : item.node->children) work.push_back({&child, length});
    }
    return longest;
}

}  // namespace

// The program: what main does with the input.
int fuzzPattern(const std::string& data) {
    const unsigned setUp = data.size() > 0 ? static_cast<unsigned char>(data[0]) : 0;
    const std::size_t position = data.size() > 1 ? static_cast<unsigned char>(data[1]) : 0;
    const std::string rest = data.size() > 2 ? data.substr(2) : std::string();
    const std::size_t textEnd = rest.find('\0');
    const std::string text = rest.substr(0, textEnd);
    std::vector<std::string> strings;
    if (textEnd != std::string::npos) strings = fuzzSplitAtNul(rest.substr(textEnd + 1));

    // Seeded from the pattern text, as a generator given it on its command line.
    std::vector<char*> args = {const_cast<char*>("fuzz_pattern"), const_cast<char*>(text.c_str()), nullptr};
    registerGen(2, args.data(), 1);

    const pattern p(text);
    pattern copy = p;
    copy = pattern("x");
    copy = p;
    std::printf("src %s\n", __vardex_part(copy.src()).c_str());
    for (const std::string& s : strings) {
        std::printf("matches %d", p.matches(s) ? 1 : 0);
        if (setUp & 8) std::printf(" from %zu: %d", position, copy.matches(s, position) ? 1 : 0);
        std::printf("\n");
    }
    if (longestGenerated(p) <= maxGenerated)
        for (unsigned i = 0; i < (setUp & 7); i++) {
            const std::string generated = p.next(rnd);
            // A generated string belongs to its pattern unless matching (greedy,
            // without backtracking) cannot find it again, which the language allows.
            std::printf("next %s %d\n", __vardex_part(generated).c_str(), p.matches(generated) ? 1 : 0);
        }
    return 0;
}

FUZZ_ENTRY("pattern", fuzzPattern)
