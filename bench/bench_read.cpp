// Reading speed, one side of a comparison per run: the framework's readers as
// a checker or a validator uses them, and the usual ways of reading the same
// file without the framework (scanf, unsynchronised iostreams, and a
// hand-written parser over fread blocks, the practical limit). Every side
// reads the same values and reports the same checksum, so the driver can tell
// that the sides did the same work.
//
//   bench_read SIDE DATA COUNTS
//
// KIND "real" reads doubles as "double" does (the driver gives it the file of
// reals with nine decimals); "lineto" reads lines with readLineTo into one
// string (the other families read lines as for "line"). Floors: "fread-KIND" (tokens converted by strtod
// for doubles), "fromchars-double" and "fromchars-real" (tokens converted by
// std::from_chars), and "floor-stdin", the fread parser of integers reading
// standard input, for the validator sides that read it.
//
// DATA is the file of values, COUNTS a small file "count perLine" (a checker
// reads it as its input file, as a real checker reads n from the test). The
// validator sides that read standard input are given DATA there by the driver.
// A checker side reports "ok checksum ..." on standard error; the others print
// "checksum ..." on standard output.
//
// Built with VARDEX_STRICT_LF: the data files have LF line ends. Lenient
// reading does not depend on it.
#define VARDEX_STRICT_LF
#include "vardex.h"

#include <charconv>

namespace {

struct Counts {
    long long count = 0;
    int perLine = 1;
};

Counts readCounts(const char* name) {
    Counts counts;
    std::FILE* file = std::fopen(name, "r");
    if (file == nullptr || std::fscanf(file, "%lld %d", &counts.count, &counts.perLine) != 2) {
        std::fprintf(stderr, "bench_read: cannot read counts from %s\n", name);
        std::exit(2);
    }
    std::fclose(file);
    return counts;
}

std::FILE* openOrExit(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "bench_read: cannot open %s\n", name);
        std::exit(2);
    }
    return file;
}

// Checksums shared by every side.
struct Sum {
    unsigned long long integers = 0;   // wrapping sum of integer values
    double reals = 0;                  // sum of doubles, in reading order
    unsigned long long items = 0;      // tokens or lines
    unsigned long long characters = 0; // their total length

    void add(long long value) { integers += static_cast<unsigned long long>(value); }
    void add(double value) { reals += value; }
    void text(std::size_t length) {
        items++;
        characters += length;
    }
    std::string show(const std::string& kind) const {
        char text[96];
        if (kind == "int" || kind == "long")
            std::snprintf(text, sizeof text, "%llu", integers);
        else if (kind == "double")
            std::snprintf(text, sizeof text, "%.17g", reals);
        else
            std::snprintf(text, sizeof text, "%llu/%llu", items, characters);
        return text;
    }
};

void printSum(const Sum& sum, const std::string& kind) { std::printf("checksum %s\n", sum.show(kind).c_str()); }

// ---- the framework as a checker: ouf is the data file, inf holds the counts ----

int checker(const std::string& kind, const char* data, const char* counts, const char* program) {
    char* arguments[] = {const_cast<char*>(program), const_cast<char*>(counts), const_cast<char*>(data),
                         const_cast<char*>(counts), nullptr};
    registerVardexCmd(4, arguments);
    const long long count = inf.readLong();
    const int perLine = inf.readInt();
    Sum sum;
    if (kind == "int")
        for (long long i = 0; i < count; i++) sum.add(static_cast<long long>(ouf.readInt()));
    else if (kind == "long")
        for (long long i = 0; i < count; i++) sum.add(ouf.readLong());
    else if (kind == "double")
        for (long long i = 0; i < count; i++) sum.add(ouf.readDouble());
    else if (kind == "word")
        for (long long i = 0; i < count; i++) sum.text(ouf.readWord().size());
    else if (kind == "line")
        for (long long i = 0; i < (count + perLine - 1) / perLine; i++) sum.text(ouf.readLine().size());
    else if (kind == "lineto") {   // into one string, as fgets reads into one buffer
        std::string line;
        for (long long i = 0; i < (count + perLine - 1) / perLine; i++) {
            ouf.readLineTo(line);
            sum.text(line.size());
        }
    } else
        quitf(_fail, "unknown kind %s", kind.c_str());
    quitf(_ok, "checksum %s", sum.show(kind == "lineto" ? "line" : kind).c_str());
}

// ---- the framework as a validator: strict, one SPACE between values, LF line ends ----

// The validator's loop: a ranged, named read per value (which records bounds
// hits), readSpace between values of a line, readEoln after the last, readEof.
// The position in the line is counted rather than computed with a division
// per value: the loop around the reads should cost as little as the floor's.
void strictLoop(const Counts& counts, Sum& sum) {
    int column = 0;
    for (long long i = 0; i < counts.count; i++) {
        sum.add(static_cast<long long>(inf.readInt(-1000000000, 1000000000, "a_i")));
        if (++column == counts.perLine || i + 1 == counts.count) {
            inf.readEoln();
            column = 0;
        } else {
            inf.readSpace();
        }
    }
    inf.readEof();
}

// The same values read leniently: readInt skips the blanks itself.
void lenientLoop(const Counts& counts, Sum& sum) {
    for (long long i = 0; i < counts.count; i++) sum.add(static_cast<long long>(inf.readInt()));
    inf.seekEof();
    inf.readEof();
}

// A validator registered as usual (inf on standard input), then optionally
// rebound to the named file, strict or lenient. The four combinations compare
// strict with lenient reading over the same source.
int validatorSide(const std::string& side, const char* data, const char* counts, const char* program) {
    const Counts numbers = readCounts(counts);
    char* arguments[] = {const_cast<char*>(program), nullptr};
    registerValidation(1, arguments);
    if (side.find("-file") != std::string::npos) inf.init(data, _input);
    const bool strict = side.rfind("strict", 0) == 0;
    inf.strict = strict;
    Sum sum;
    if (strict)
        strictLoop(numbers, sum);
    else
        lenientLoop(numbers, sum);
    printSum(sum, "int");
    return 0;
}

// ---- scanf ----

int scanfSide(const std::string& kind, const char* data, const Counts& counts) {
    if (std::freopen(data, "rb", stdin) == nullptr) return 2;
    Sum sum;
    if (kind == "int") {
        int value;
        while (std::scanf("%d", &value) == 1) sum.add(static_cast<long long>(value));
    } else if (kind == "long") {
        long long value;
        while (std::scanf("%lld", &value) == 1) sum.add(value);
    } else if (kind == "double") {
        double value;
        while (std::scanf("%lf", &value) == 1) sum.add(value);
    } else if (kind == "word") {
        static char token[4096];
        while (std::scanf("%4095s", token) == 1) sum.text(std::strlen(token));
    } else if (kind == "line") {   // fgets, the C way to read lines
        static char line[1 << 16];
        for (long long i = 0; i < (counts.count + counts.perLine - 1) / counts.perLine; i++) {
            if (std::fgets(line, sizeof line, stdin) == nullptr) break;
            std::size_t length = std::strlen(line);
            if (length > 0 && line[length - 1] == '\n') length--;
            sum.text(length);
        }
    }
    printSum(sum, kind);
    return 0;
}

// ---- iostreams without synchronisation ----

int cinSide(const std::string& kind, const char* data, const Counts& counts) {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    if (std::freopen(data, "rb", stdin) == nullptr) return 2;
    Sum sum;
    if (kind == "int") {
        int value;
        while (std::cin >> value) sum.add(static_cast<long long>(value));
    } else if (kind == "long") {
        long long value;
        while (std::cin >> value) sum.add(value);
    } else if (kind == "double") {
        double value;
        while (std::cin >> value) sum.add(value);
    } else if (kind == "word") {
        std::string token;
        while (std::cin >> token) sum.text(token.size());
    } else if (kind == "line") {
        std::string line;
        for (long long i = 0; i < (counts.count + counts.perLine - 1) / counts.perLine; i++) {
            if (!std::getline(std::cin, line)) break;
            sum.text(line.size());
        }
    }
    printSum(sum, kind);
    return 0;
}

// ---- a hand-written parser over fread blocks: the practical limit ----

class BlockReader {
public:
    explicit BlockReader(std::FILE* file) : file(file) {}
    ~BlockReader() {
        if (file != stdin) std::fclose(file);
    }

    int get() {
        if (pos == length) {
            length = std::fread(buffer, 1, sizeof buffer, file);
            pos = 0;
            if (length == 0) return -1;
        }
        return static_cast<unsigned char>(buffer[pos++]);
    }
    static bool blank(int c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // The next token into `token`; false at the end.
    bool token(std::string& token) {
        int c = get();
        while (blank(c)) c = get();
        if (c < 0) return false;
        token.clear();
        while (c >= 0 && !blank(c)) {
            token += static_cast<char>(c);
            c = get();
        }
        return true;
    }

    bool integer(long long& value) {
        int c = get();
        while (blank(c)) c = get();
        if (c < 0) return false;
        const bool negative = c == '-';
        if (negative) c = get();
        unsigned long long magnitude = 0;
        while (c >= '0' && c <= '9') {
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
            c = get();
        }
        value = static_cast<long long>(negative ? 0 - magnitude : magnitude);
        return true;
    }

    bool line(std::string& line) {
        int c = get();
        if (c < 0) return false;
        line.clear();
        while (c >= 0 && c != '\n') {
            line += static_cast<char>(c);
            c = get();
        }
        return true;
    }

private:
    std::FILE* file;
    char buffer[1 << 16];
    std::size_t pos = 0;
    std::size_t length = 0;
};

int freadSide(const std::string& kind, const char* data) {
    BlockReader reader(openOrExit(data));
    Sum sum;
    std::string text;
    long long value;
    if (kind == "int" || kind == "long")
        while (reader.integer(value)) sum.add(value);
    else if (kind == "double")   // tokens converted by the library
        while (reader.token(text)) sum.add(std::strtod(text.c_str(), nullptr));
    else if (kind == "word")
        while (reader.token(text)) sum.text(text.size());
    else if (kind == "line")
        while (reader.line(text)) sum.text(text.size());
    printSum(sum, kind);
    return 0;
}

// The same tokens converted by std::from_chars (after a '+', which it does not
// take): the floor for reading reals.
int fromCharsSide(const std::string& kind, const char* data) {
    if (kind != "double") return 2;
    BlockReader reader(openOrExit(data));
    Sum sum;
    std::string text;
    while (reader.token(text)) {
        const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
        double value = 0;
        std::from_chars(begin, text.data() + text.size(), value);
        sum.add(value);
    }
    printSum(sum, kind);
    return 0;
}

// Integers from standard input, for the validator sides that read it.
int stdinFloor() {
    BlockReader reader(stdin);
    Sum sum;
    long long value;
    while (reader.integer(value)) sum.add(value);
    printSum(sum, "int");
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_read SIDE DATA COUNTS\n"
                 "  SIDE: vardex-KIND, scanf-KIND, cin-KIND, fread-KIND with KIND int, long, double, real, word, line;\n"
                 "        fromchars-double, fromchars-real; strict-stdin, lenient-stdin, strict-file, lenient-file\n"
                 "        (validators); floor-stdin\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) return usage();
    const std::string side = argv[1];
    const std::size_t dash = side.find('-');
    if (dash == std::string::npos) return usage();
    const std::string family = side.substr(0, dash);
    std::string kind = side.substr(dash + 1);
    if (kind == "real") kind = "double";
    if (kind == "lineto" && family != "vardex") kind = "line";
    if (family == "strict" || family == "lenient") return validatorSide(side, argv[2], argv[3], argv[0]);
    if (side == "floor-stdin") return stdinFloor();
    if (family == "vardex") return checker(kind, argv[2], argv[3], argv[0]);
    const Counts counts = readCounts(argv[3]);
    if (family == "scanf") return scanfSide(kind, argv[2], counts);
    if (family == "cin") return cinSide(kind, argv[2], counts);
    if (family == "fread") return freadSide(kind, argv[2]);
    if (family == "fromchars") return fromCharsSide(kind, argv[2]);
    return usage();
}
