// Reads real-number texts through both conversion paths of the framework: the
// one every text can take (the character test and the formatted scan) and the
// one the readers use (common shapes through the correctly rounded conversion
// first). Values are printed exactly, as hexadecimal floating point, so that
// any difference in a bit or in the sign of a zero shows.
//
//   reals_client table     one text per line on standard input; for each prints
//                          "<read> <scan> <convert> <convertByScan>": the plain
//                          double reader's decision and value by both paths, then
//                          the conversion step alone (as the strict reader uses
//                          it) by both paths; "refused" for a refusal
//   reals_client random N  N random texts compared the same way; prints
//                          "texts N accepted A fast F mismatches M", then the
//                          first mismatching texts
#include "vardex.h"

#include <random>

namespace {

std::string shown(bool accepted, double value) {
    if (!accepted) return "refused";
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

struct Outcome {
    std::string read, scan, convert, convertByScan;
    bool fast = false;

    bool agrees() const { return read == scan && convert == convertByScan; }
};

Outcome outcome(const std::string& text) {
    Outcome o;
    double value = 0;
    bool accepted = vardex::detail::parseDouble(text, value);
    o.read = shown(accepted, value);
    value = 0;
    accepted = vardex::detail::doubleByScan(text, value);
    o.scan = shown(accepted, value);
    value = 0;
    accepted = vardex::detail::convertDouble(text, value);
    o.convert = shown(accepted, value);
    value = 0;
    accepted = vardex::detail::scanDouble(text, value);
    o.convertByScan = shown(accepted, value);
    o.fast = vardex::detail::convertPlainReal(text.data(), text.data() + text.length(), value);
    return o;
}

// ---- random texts ----

class Texts {
public:
    explicit Texts(std::uint64_t seed) : random(seed) {}

    std::string next() {
        switch (below(9)) {
            case 0: return printed(anyDouble(), "%.17g");
            case 1: return printed(anyDouble(), ("%." + std::to_string(1 + below(25)) + "g").c_str());
            case 2: return halfway();
            case 3: return printed(denormal(), below(2) ? "%.17g" : "%.30e");
            case 4:
            case 5: return shaped();
            case 6: return decimal();
            default: return junk();
        }
    }

private:
    std::mt19937_64 random;

    std::uint64_t below(std::uint64_t n) { return random() % n; }

    double anyDouble() {
        for (;;) {
            const std::uint64_t bits = random();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            if (std::isfinite(value)) return value;
        }
    }

    double denormal() {
        const std::uint64_t bits = (random() & 0x000FFFFFFFFFFFFFULL) | (below(2) << 63);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static std::string printed(double value, const char* format) {
        char text[128];
        std::snprintf(text, sizeof text, format, value);
        return text;
    }

    // The exact midpoint between a double and its successor (long double has
    // the bit to spare on this machine), or a decimal near it: the texts whose
    // rounding is hardest to get right.
    std::string halfway() {
        const double low = std::fabs(anyDouble());
        const double high = std::nextafter(low, HUGE_VAL);
        if (!std::isfinite(high)) return printed(low, "%.17g");
        const long double middle = (static_cast<long double>(low) + static_cast<long double>(high)) / 2;
        std::vector<char> text(1200);
        const int digits = below(4) == 0 ? 800 : static_cast<int>(17 + below(25));
        std::snprintf(text.data(), text.size(), "%.*Le", digits, middle);
        return text.data();
    }

    std::string digits(std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; i++) text += static_cast<char>('0' + below(10));
        return text;
    }

    // A whole number of up to 20 digits, most near 2^53 (where the exact
    // division of short decimals stops), with a point anywhere in it or none:
    // the texts of that division and of its edges.
    std::string decimal() {
        std::uint64_t digits = random();
        if (below(4) != 0) digits = (1ULL << 53) - 64 + below(128);
        else if (below(2) == 0) digits >>= below(64);
        std::string text = std::to_string(digits);
        if (below(4) != 0) text.insert(below(text.size() + 1), ".");
        if (below(3) == 0) text.insert(0, below(2) ? "-" : "+");
        if (below(4) == 0) text.insert(text[0] == '-' || text[0] == '+' ? 1 : 0, std::string(below(4), '0'));
        return text;
    }

    // Sign, integer digits, point, fraction digits and exponent drawn apart,
    // including empty parts, long mantissas and exponents near the limits.
    std::string shaped() {
        static const char* const signs[] = {"", "", "-", "+"};
        std::string text = signs[below(4)];
        const std::size_t longest = below(100) == 0 ? 400 : 25;
        text += digits(below(longest + 1));
        if (below(3) != 0) text += '.';
        text += digits(below(longest + 1));
        if (below(2) == 0) {
            text += below(2) ? 'e' : 'E';
            text += signs[below(4)];
            static const int exponents[] = {0, 5, 22, 23, 300, 307, 308, 309, 320, 323, 324, 325, 400, 99999};
            const int base = exponents[below(sizeof exponents / sizeof exponents[0])];
            text += std::to_string(base + static_cast<int>(below(3)));
        }
        return text;
    }

    // Short texts over the characters the character test lets through, and a
    // few it does not.
    std::string junk() {
        static const char alphabet[] = "0123456789+-.eE0123456789+-.eExXpPabcdfinINaAF ,";
        std::string text;
        const std::size_t length = 1 + below(12);
        const std::size_t letters = below(3) == 0 ? sizeof alphabet - 1 : 30;
        for (std::size_t i = 0; i < length; i++) text += alphabet[below(letters)];
        return text;
    }
};

int table() {
    char line[4096];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const Outcome o = outcome(text);
        std::printf("%s %s %s %s\n", o.read.c_str(), o.scan.c_str(), o.convert.c_str(), o.convertByScan.c_str());
    }
    return 0;
}

int randomTexts(long long count) {
    Texts texts(20261215);
    long long accepted = 0, fast = 0, mismatches = 0;
    std::string examples;
    for (long long i = 0; i < count; i++) {
        const std::string text = texts.next();
        const Outcome o = outcome(text);
        if (o.scan != "refused") accepted++;
        if (o.fast) fast++;
        if (!o.agrees()) {
            if (++mismatches <= 20)
                examples += text + ": " + o.read + " " + o.scan + " " + o.convert + " " + o.convertByScan + "\n";
        }
    }
    std::printf("texts %lld accepted %lld fast %lld mismatches %lld\n%s", count, accepted, fast, mismatches,
                examples.c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "table") return table();
    if (mode == "random" && argc > 2) return randomTexts(std::atoll(argv[2]));
    std::fprintf(stderr, "usage: reals_client table | random N\n");
    return 2;
}
