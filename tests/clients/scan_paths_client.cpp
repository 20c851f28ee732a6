// Reads one stream of number tokens twice: through the readers as they are,
// which take most tokens straight from the block of a file source, and
// through a source of the same file on which those fast paths never apply
// (an end of file pushed back and stepped over before the first read), so
// that every character goes through the general path one by one. The two
// must agree token by token: the value (to the last bit for reals, and equal
// to the formatted scan's), tokenBuffer, lastLine and the line count. A token
// the general path would refuse must not be taken by the block scan.
//
//   scan_paths_client KIND SOURCE MODE SEED COUNT LIMIT
//     KIND   int, long, unsigned or real: the reader used
//     SOURCE file (the buffered source of a named file) or stdin (the source
//            of a standard stream, here the same file reopened as stdin)
//     MODE   lenient, or strict (blanks are then skipped by skipBlanks before
//            each token, on both streams)
//     COUNT  tokens, separated by blanks of every kind, several blocks long
//     LIMIT  maxTokenLength of both streams
//   prints "tokens N valid V fast F mismatches M", then the first mismatches
#include "vardex.h"

#include <cerrno>
#include <climits>
#include <random>

namespace {

class Tokens {
public:
    Tokens(const std::string& tokenKind, bool withByteFF, std::uint64_t seed)
        : kind(tokenKind), byteFF(withByteFF), random(seed) {}

    std::string next() { return kind == "real" ? real() : integer(); }

    // The blanks after a token: mostly one space, sometimes a line end (LF
    // or CR LF), a tab or a run of several.
    std::string separator() {
        switch (below(20)) {
            case 0: case 1: return "\n";
            case 2: return "\r\n";
            case 3: return "\t";
            case 4: return "  ";
            case 5: return " \n\t ";
            default: return " ";
        }
    }

private:
    std::string kind;
    bool byteFF;   // the byte 0xFF may occur (not on standard input, where it is the end)
    std::mt19937_64 random;

    std::uint64_t below(std::uint64_t n) { return random() % n; }

    std::string digits(std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; i++) text += static_cast<char>('0' + below(10));
        return text;
    }

    std::string firstNonZero() { return std::string(1, static_cast<char>('1' + below(9))); }

    // A few bytes that a number never holds, in the middle or at the end.
    std::string junk() {
        static const char bytes[] = {'a', 'x', '+', '-', '.', 'e', ',', '\x80', '\x7f', '\x01'};
        std::string text(1, bytes[below(sizeof bytes)]);
        if (byteFF && below(4) == 0) text = "\xff";
        return text;
    }

    std::string integer() {
        const std::string sign = below(2) ? "-" : "";
        switch (below(12)) {
            case 0: return "0";
            case 1: return sign + "0" + digits(below(4));                 // "-0", "00", "007", ...
            case 2: return "+" + firstNonZero() + digits(below(10));      // a plus sign
            case 3: return sign + firstNonZero() + digits(18 + below(4));  // 19 to 22 digits: the edge of 64 bits
            case 4: {                                                      // a byte that is no digit
                std::string text = sign + firstNonZero() + digits(below(16));
                return text.insert(1 + below(text.size()), junk());
            }
            case 5: return "-";                                            // a sign alone
            default: return sign + firstNonZero() + digits(below(18));    // 1 to 18 digits
        }
    }

    std::string real() {
        static const char* const signs[] = {"", "", "-", "+"};
        std::string text = signs[below(4)];
        const std::size_t longest = below(10) == 0 ? 24 : 9;
        text += digits(below(longest + 1));
        if (below(4) != 0) text += '.';
        text += digits(below(longest + 1));
        switch (below(16)) {
            case 0: text += "e" + std::to_string(below(30)); break;
            case 1: text.insert(below(text.size() + 1), junk()); break;
            default: break;
        }
        return text.empty() ? "." : text;
    }
};

// The general path's decision on an integer token, from the text alone: the
// one canonical form, within 64 bits, and within the reader's range.
bool integerAccepted(const std::string& kind, const std::string& token, long long& value) {
    const bool negative = !token.empty() && token[0] == '-';
    const std::string digits = token.substr(negative ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    if (digits[0] == '0' && (digits.size() > 1 || negative)) return false;
    errno = 0;
    if (kind == "unsigned") {
        if (negative) return false;
        const unsigned long long parsed = std::strtoull(token.c_str(), nullptr, 10);
        value = static_cast<long long>(parsed);
        return errno == 0;
    }
    value = std::strtoll(token.c_str(), nullptr, 10);
    if (errno != 0) return false;
    return kind == "long" || (value >= INT_MIN && value <= INT_MAX);
}

std::string bits(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

struct Reading {
    std::string value, token;
    int lastLine = 0, line = 0;

    bool operator==(const Reading& other) const {
        return value == other.value && token == other.token && lastLine == other.lastLine && line == other.line;
    }
    std::string shown() const {
        return value + " [" + token + "] lastLine " + std::to_string(lastLine) + " line " + std::to_string(line);
    }
};

Reading state(InStream& in, const std::string& value) {
    return {value, in.tokenBuffer, in.lastLine, in.reader->getLine()};
}

// Reads the value with the reader of the kind; through the block scan first
// when `fast` is given, the way the reader itself tries it.
std::string readValue(InStream& in, const std::string& kind, bool* fast) {
    using namespace vardex::detail;
    long long integer = 0;
    double real = 0;
    if (kind == "real") {
        if (fast != nullptr && (*fast = readRealFast(in, real))) return bits(real);
        return bits(in.readReal());
    }
    if (kind == "int") {
        if (fast != nullptr && (*fast = readIntegerFast(in, true, INT_MIN, INT_MAX, integer)))
            return std::to_string(integer);
        return std::to_string(in.readInt());
    }
    if (kind == "long") {
        if (fast != nullptr && (*fast = readIntegerFast(in, true, LLONG_MIN, LLONG_MAX, integer)))
            return std::to_string(integer);
        return std::to_string(in.readLong());
    }
    if (fast != nullptr && (*fast = readIntegerFast(in, false, 0, LLONG_MAX, integer)))
        return std::to_string(static_cast<unsigned long long>(integer));
    return std::to_string(in.readUnsignedLong());
}

// Whether the block scan takes the token (it must not, the general path would refuse it).
bool scanTakes(InStream& in, const std::string& kind) {
    using namespace vardex::detail;
    long long integer;
    double real;
    if (kind == "real") return readRealFast(in, real);
    if (kind == "int") return readIntegerFast(in, true, INT_MIN, INT_MAX, integer);
    if (kind == "long") return readIntegerFast(in, true, LLONG_MIN, LLONG_MAX, integer);
    return readIntegerFast(in, false, 0, LLONG_MAX, integer);
}

// Steps over a token the readers would refuse, on a stream.
void skipToken(InStream& in, std::size_t length) {
    in.skipBlanks();
    for (std::size_t i = 0; i < length; i++) in.skipChar();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: scan_paths_client KIND SOURCE MODE SEED COUNT LIMIT\n");
        return 2;
    }
    const std::string kind = argv[1], source = argv[2];
    const bool strict = std::string(argv[3]) == "strict";
    const long long count = std::atoll(argv[5]);
    const std::size_t limit = static_cast<std::size_t>(std::atoll(argv[6]));

    Tokens tokens(kind, source == "file", static_cast<std::uint64_t>(std::atoll(argv[4])));
    std::vector<std::string> list;
    std::string content;
    for (long long i = 0; i < count; i++) {
        list.push_back(tokens.next());
        content += list.back() + tokens.separator();
    }
    std::FILE* file = std::fopen("data.txt", "wb");
    if (file == nullptr || std::fwrite(content.data(), 1, content.size(), file) != content.size()) return 2;
    std::fclose(file);

    InStream fast, general;
    fast.maxTokenLength = general.maxTokenLength = limit;
    if (source == "stdin") {
        if (std::freopen("data.txt", "rb", stdin) == nullptr) return 2;
        fast.init(stdin, _input);
    } else {
        fast.init("data.txt", _input);
    }
    general.init("data.txt", _input);
    general.reader->unreadChar(EOF_CODE);   // the fast paths step aside for good
    general.reader->skipChar();
    fast.strict = general.strict = strict;

    long long valid = 0, taken = 0, mismatches = 0;
    std::string examples;
    auto mismatch = [&](const std::string& what) {
        if (++mismatches <= 10) examples += what + "\n";
    };
    for (const std::string& token : list) {
        if (strict) {
            fast.skipBlanks();
            general.skipBlanks();
        }
        bool accepted = token.size() <= limit && !token.empty();
        double scanned = 0;
        long long integer = 0;
        if (accepted) accepted = kind == "real" ? vardex::detail::doubleByScan(token, scanned)
                                                : integerAccepted(kind, token, integer);
        if (!accepted) {
            if (scanTakes(fast, kind)) mismatch("taken by the block scan: [" + token + "]");
            skipToken(fast, token.size());
            skipToken(general, token.size());
            continue;
        }
        valid++;
        bool wasFast = false;
        const Reading a = state(fast, readValue(fast, kind, &wasFast));
        const Reading b = state(general, readValue(general, kind, nullptr));
        taken += wasFast;
        const std::string expected =
            kind == "real" ? bits(scanned)
                           : (kind == "unsigned" ? std::to_string(static_cast<unsigned long long>(integer))
                                                 : std::to_string(integer));
        if (!(a == b) || a.value != expected || a.token != token)
            mismatch("[" + token + "]: " + a.shown() + " / " + b.shown() + " / expected " + expected);
    }
    if (fast.seekEof() != general.seekEof() || fast.reader->getLine() != general.reader->getLine())
        mismatch("the ends differ");
    std::printf("tokens %lld valid %lld fast %lld mismatches %lld\n%s", count, valid, taken, mismatches,
                examples.c_str());
    return 0;
}
