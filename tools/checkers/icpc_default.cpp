// The default output validator of the ICPC problem package format, on vardex:
//   icpc_default_validator <input> <answer> <feedback-dir> [flags...] < <output>
// exits with 42 when the output matches the answer, 43 when it does not (the
// reason in <feedback-dir>/judgemessage.txt), 3 on a bad command line.
//
// The output and the answer are compared token by token; white space (space,
// tab, the line ends, vertical tab, form feed) separates tokens and its amount
// does not matter. Flags:
//   case_sensitive               tokens compare with their letter case (else without)
//   space_change_sensitive       the white space between tokens must be the same, byte for byte
//   float_absolute_tolerance E   an answer token that is a number accepts a number within E of it
//   float_relative_tolerance E   ... within E times its magnitude
//   float_tolerance E            both at once
// With a tolerance, a number of the answer matches a number of the output
// within either bound; without one, numbers compare as text.
#define VARDEX_ICPC
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vardex.h"

namespace {

struct Flags {
    bool caseSensitive = false;
    bool spaceSensitive = false;
    double absolute = -1;     // < 0: no such bound
    double relative = -1;
    bool floats() const { return absolute >= 0 || relative >= 0; }
};

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A finite number written as the whole token.
bool toNumber(const std::string& token, double& value) {
    if (token.empty()) return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size() && std::isfinite(value);
}

double bound(const char* text, const char* flag) {
    double value = 0;
    if (text == nullptr || !toNumber(text, value) || value < 0)
        quitf(_fail, "%s needs a number >= 0 after it, found '%s'", flag, text ? text : "nothing");
    return value;
}

Flags readFlags(int argc, char* argv[]) {
    Flags flags;
    for (int i = 4; i < argc; i++) {
        const char* flag = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(flag, "case_sensitive")) {
            flags.caseSensitive = true;
        } else if (!std::strcmp(flag, "space_change_sensitive")) {
            flags.spaceSensitive = true;
        } else if (!std::strcmp(flag, "float_absolute_tolerance")) {
            flags.absolute = bound(next, flag), i++;
        } else if (!std::strcmp(flag, "float_relative_tolerance")) {
            flags.relative = bound(next, flag), i++;
        } else if (!std::strcmp(flag, "float_tolerance")) {
            flags.absolute = flags.relative = bound(next, flag), i++;
        } else {
            quitf(_fail, "unknown flag '%s' (known: case_sensitive, space_change_sensitive, "
                  "float_absolute_tolerance, float_relative_tolerance, float_tolerance)", flag);
        }
    }
    return flags;
}

// One side of the comparison: the stream, and the line it is on.
struct Side {
    InStream& stream;
    int line = 1;

    // The white space up to the next token (kept only when wanted).
    void skipSpace(std::string* kept) {
        while (!stream.eof() && isSpace(stream.curChar())) {
            const int c = stream.nextChar();
            if (c == '\n') line++;
            if (kept) *kept += static_cast<char>(c);
        }
    }

    std::string token() {
        std::string text;
        while (!stream.eof() && !isSpace(stream.curChar())) text += static_cast<char>(stream.nextChar());
        return text;
    }
};

bool sameText(const std::string& a, const std::string& b, bool caseSensitive) {
    if (a.size() != b.size()) return false;
    if (caseSensitive) return a == b;
    for (size_t i = 0; i < a.size(); i++) {
        const unsigned char x = a[i], y = b[i];
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

std::string shown(const std::string& space) {
    std::string text;
    for (char c : space) {
        switch (c) {
            case ' ': text += "space "; break;
            case '\t': text += "tab "; break;
            case '\n': text += "LF "; break;
            case '\r': text += "CR "; break;
            default: text += "other-space "; break;
        }
        if (text.size() > 60) return text + "...";
    }
    return text.empty() ? "none" : text.substr(0, text.size() - 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    setName("the ICPC format's default output validator");
    registerVardexCmd(argc, argv);
    const Flags flags = readFlags(argc, argv);
    Side answer{ans}, output{ouf};
    std::string answerSpace, outputSpace;
    for (int count = 1;; count++) {
        answerSpace.clear();
        outputSpace.clear();
        answer.skipSpace(flags.spaceSensitive ? &answerSpace : nullptr);
        output.skipSpace(flags.spaceSensitive ? &outputSpace : nullptr);
        if (flags.spaceSensitive && answerSpace != outputSpace)
            quitf(_wa, "white space before token %d (line %d) differs: expected %s, found %s", count, output.line,
                  shown(answerSpace).c_str(), shown(outputSpace).c_str());
        if (answer.stream.eof()) {
            if (!output.stream.eof())
                quitf(_wa, "the answer has %d tokens, but the output goes on with '%s' (line %d)", count - 1,
                      __vardex_part(output.token()).c_str(), output.line);
            quitf(_ok, "%d tokens", count - 1);
        }
        const std::string expected = answer.token();
        if (output.stream.eof())
            quitf(_wa, "the output ends after %d tokens; token %d should be '%s'", count - 1, count,
                  __vardex_part(expected).c_str());
        const std::string found = output.token();
        double want = 0, got = 0;
        if (flags.floats() && toNumber(expected, want)) {
            if (!toNumber(found, got))
                quitf(_wa, "token %d (line %d): expected the number %s, found '%s'", count, output.line,
                      __vardex_part(expected).c_str(), __vardex_part(found).c_str());
            const double error = std::fabs(want - got);
            // Either bound accepts; a missing bound (negative) accepts nothing.
            if (!(error <= flags.absolute) && !(error <= flags.relative * std::fabs(want)))
                quitf(_wa, "token %d (line %d): expected %s, found %s (absolute error %.3g, relative error %.3g)",
                      count, output.line, __vardex_part(expected).c_str(), __vardex_part(found).c_str(), error,
                      want != 0 ? error / std::fabs(want) : INFINITY);
        } else if (!sameText(expected, found, flags.caseSensitive)) {
            quitf(_wa, "token %d (line %d): expected '%s', found '%s'", count, output.line,
                  __vardex_part(expected).c_str(), __vardex_part(found).c_str());
        }
    }
}
