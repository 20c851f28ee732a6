// Fuzz target: a checker (or an interactor) that reads one fuzzed file through
// every kind of reader, chosen by a script that is part of the input.
//
// Input layout:
//   byte 0   set-up bits:
//            0-1  the stream that reads the file: ouf (0 and 3), inf (1), ans (2)
//            2    interactor: registerInteraction, and ouf is standard input
//            3    the file starts just before the 1000000-byte block boundary
//                 (after that many spaces), so a token straddles two blocks
//            4-5  result file: none, plain, XML, or a path that cannot be written
//            6    small limits on every stream (token 8, message 60 characters)
//            7    setTestCase(3) before reading
//   byte 1   more set-up bits:
//            0    interactor with its standard input closed
//            1    the interactor's test output on /dev/full
//            2-3  the unwritable result path: a missing folder, /dev/full, a folder
//            4-6  where the file starts before the boundary (1 to 8 bytes)
//   byte 2   N, the length of the script
//   N bytes  the script: reads and verdicts, each an operation byte and its
//            parameter bytes (see runOperation); when it runs out the checker
//            accepts, which also tests for data after the answer
//   the rest the content of the file under test
#include "vardex.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "fuzz_harness.h"

namespace {

const char* const patterns[] = {
    "[a-z]+", "[0-9]{1,3}", "a|b|ab", "x(ab|cd)", "[^ ]*", "-?[1-9][0-9]*|0", "[a-c]{2,4}z?", "[\\\\.,]+",
    "(a|b)",  "[",          "a{2,1}", "",         "[^#]*", "\\ ?[\\ -~]*"};
const char* const names[] = {"", "n", "a1", "x_y", "\x7f", "\xc3\xa9"};
const int intBounds[][2] = {{-100, 100}, {0, 0}, {INT_MIN, INT_MAX}, {5, 1}, {1, 1000000000}, {-7, 2147483647}};
const long long longBounds[][2] = {
    {LLONG_MIN, LLONG_MAX}, {-1000000000000000000LL, 1000000000000000000LL}, {0, 10}, {3, -3}};
const unsigned long long unsignedBounds[][2] = {{0, ULLONG_MAX}, {10, 20}, {10000000000000000000ULL, ULLONG_MAX}};
const double doubleBounds[][2] = {{-1e9, 1e9}, {0, 1}, {-HUGE_VAL, HUGE_VAL}, {1, 0}, {-1e-300, 1e-300}};
const int digitCounts[][2] = {{0, 0}, {1, 2}, {0, 10}, {2, 1}, {-1, 3}, {0, INT_MAX}};
const int sizes[] = {0, 1, 2, 3, 5, -1, 100000001, 100000000, 1, 2};
// Past the end of a lenient stream every line read is an empty line, so a line
// array of 10^8 elements costs there what 10^8 real lines cost (gigabytes):
// the size the caller asked for, not a fault. Line arrays ask for less.
const int lineSizes[] = {0, 1, 2, 3, 5, -1, 100000001, 1000, 1, 2};
const int indexBases[] = {1, 0, -5, INT_MAX};
const char characters[] = {' ', 'a', '\n', '\r', '0', '-', '\t', '\xff'};
// Expected by readChar: a line end is readEoln's to demand (readChar would
// quote it raw in its message, making the report two lines).
const char expectedCharacters[] = {' ', 'a', '0', '-', '\t', '\xff'};
const int limits[] = {0, 1, 8, 33554432};

struct Run {
    FuzzScript script;
    InStream& in;
    bool interactor;
    std::string seen;   // what was read, folded into the final message
    int values = 0;

    template <typename T>
    void keep(const T& value) {
        values++;
        if (interactor) tout << value << "\n";
        if (seen.size() < 200) seen += vtos(value) + " ";
    }
    void keep(const std::string& value) {
        values++;
        if (interactor) tout << value << "\n";
        if (seen.size() < 200) seen += __vardex_part(value) + " ";
    }
    template <typename T>
    void keepAll(const std::vector<T>& items) {
        for (const T& item : items) keep(item);
    }
    void keep(bool value) { keep(std::string(value ? "true" : "false")); }

    std::string pattern() { return script.pick(patterns); }
    std::string name() { return script.pick(names); }

    void runOperation(unsigned op) {
        switch (op % 32) {
            case 0: return keep(in.readInt());
            case 1: {
                const auto& b = script.pick(intBounds);
                return keep(in.readInt(b[0], b[1], name()));
            }
            case 2: return keep(in.readLong());
            case 3: {
                const auto& b = script.pick(longBounds);
                return keep(in.readLong(b[0], b[1], name()));
            }
            case 4: return keep(in.readUnsignedLong());
            case 5: {
                const auto& b = script.pick(unsignedBounds);
                return keep(in.readUnsignedLong(b[0], b[1], name()));
            }
            case 6: return keep(in.readDouble());
            case 7: {
                const auto& b = script.pick(doubleBounds);
                return keep(in.readReal(b[0], b[1], name()));
            }
            case 8: {
                const auto& b = script.pick(doubleBounds);
                const auto& d = script.pick(digitCounts);
                return keep(in.readStrictDouble(b[0], b[1], d[0], d[1], name()));
            }
            case 9: return keep(in.readWord());
            case 10: {
                const std::string p = pattern();
                return keep(in.readToken(p, name()));
            }
            case 11: {
                std::string token;
                const std::string p = pattern();
                in.readWordTo(token, ::pattern(p), name());
                return keep(token);
            }
            case 12: return keep(in.readLine());
            case 13: {
                const std::string p = pattern();
                return keep(in.readString(p, name()));
            }
            case 14: {
                const int size = script.pick(sizes);
                const auto& b = script.pick(intBounds);
                const std::string n = name();
                return keepAll(script.byte() % 2 ? in.readInts(size, b[0], b[1], n, script.pick(indexBases))
                                                 : in.readIntegers(size, script.pick(indexBases)));
            }
            case 15: {
                const int size = script.pick(sizes);
                const auto& b = script.pick(longBounds);
                const std::string n = name();
                return keepAll(in.readLongs(size, b[0], b[1], n, script.pick(indexBases)));
            }
            case 16: {
                const int size = script.pick(sizes);
                const auto& b = script.pick(unsignedBounds);
                const std::string n = name();
                return keepAll(script.byte() % 2 ? in.readUnsignedLongs(size, b[0], b[1], n, script.pick(indexBases))
                                                 : in.readUnsignedLongs(size, script.pick(indexBases)));
            }
            case 17: {
                const int size = script.pick(sizes);
                const auto& b = script.pick(doubleBounds);
                const auto& d = script.pick(digitCounts);
                const std::string n = name();
                return keepAll(script.byte() % 2 ? in.readStrictDoubles(size, b[0], b[1], d[0], d[1], n, 1)
                                                 : in.readReals(size, b[0], b[1], n, script.pick(indexBases)));
            }
            case 18: {
                const int size = script.pick(sizes);
                const std::string p = pattern();
                const std::string n = name();
                return keepAll(script.byte() % 2 ? in.readTokens(size, p, n, script.pick(indexBases))
                                                 : in.readWords(size, script.pick(indexBases)));
            }
            case 19: {
                const int size = script.pick(lineSizes);
                const std::string p = pattern();
                const std::string n = name();
                return keepAll(script.byte() % 2 ? in.readLines(size, p, n, script.pick(indexBases))
                                                 : in.readStrings(size, script.pick(indexBases)));
            }
            case 20: return keep(in.eoln());
            case 21: return keep(in.seekEoln());
            case 22: return keep(in.eof());
            case 23: return keep(in.seekEof());
            case 24: return in.readEoln();
            case 25: return in.readEof();
            case 26:
                switch (script.byte() % 4) {
                    case 0: return keep(in.readChar());
                    case 1: return keep(in.curChar());
                    case 2: return keep(in.nextChar());
                    default: return in.skipChar();
                }
            case 27: return keep(std::string(1, script.byte() % 2 ? in.readSpace() : in.readChar(script.pick(expectedCharacters))));
            case 28: {
                // Push back up to 255 characters at once.
                const unsigned count = script.byte();
                const char c = script.pick(characters);
                for (unsigned i = 0; i < count; i++) in.unreadChar(c);
                return;
            }
            case 29:
                switch (script.byte() % 3) {
                    case 0: return in.skipBlanks();
                    case 1: return in.nextLine();
                    default: in.maxTokenLength = script.pick(limits); return;
                }
            case 30: {
                // A stream over the last token read, as checkers build for parsing parts of a line.
                InStream part(in, in.tokenBuffer);
                part.strict = script.byte() % 2;
                return keep(part.readLong());
            }
            default: return verdict();
        }
    }

    [[noreturn]] void verdict() {
        switch (script.byte() % 9) {
            case 0: quitf(_wa, "read %s", seen.c_str());
            case 1: quitf(_pe, "bad form %s", seen.c_str());
            case 2: quitf(_fail, "jury problem %s", seen.c_str());
            case 3: quitp(0.5, "half of " + seen);
            case 4: quitp(values, seen);
            case 5: quit(_points, seen);   // points without a score
            case 6: in.quitf(_wa, "stream verdict %s", seen.c_str());
            case 7: ouf.ensuref(false, "%d values", values); [[fallthrough]];
            default: expectedButFound(_wa, seen, std::string("nothing"), "values %d", values);
        }
    }
};

std::string unwritablePath(unsigned kind) {
    switch (kind % 3) {
        case 0: return "missing/result.txt";
        case 1: return "/dev/full";
        default: return ".";
    }
}

}  // namespace

// The program: what main does with the input.
int fuzzChecker(const std::string& data) {
    const unsigned setUp = data.size() > 0 ? static_cast<unsigned char>(data[0]) : 0;
    const unsigned more = data.size() > 1 ? static_cast<unsigned char>(data[1]) : 0;
    const std::size_t scriptLength = data.size() > 2 ? static_cast<unsigned char>(data[2]) : 0;
    const std::string script = data.substr(std::min<std::size_t>(3, data.size()), scriptLength);
    std::string content = data.size() > 3 + scriptLength ? data.substr(3 + scriptLength) : std::string();

    const unsigned streamBits = setUp & 3;
    const bool interactor = setUp & 4;
    if (setUp & 8) content = std::string(1000000 - 1 - ((more >> 4) & 7), ' ') + content;
    const unsigned resultKind = (setUp >> 4) & 3;

    // The streams not under test hold a small test and an empty output.
    std::map<std::string, std::string> files = {{"in.txt", "1 2 3\n"}, {"out.txt", ""}, {"ans.txt", "6\n"}};
    InStream* under = &ouf;
    if (streamBits == 1) {
        files["in.txt"] = content;
        under = &inf;
    } else if (streamBits == 2) {
        files["ans.txt"] = content;
        under = &ans;
    } else {
        files["out.txt"] = content;
    }
    for (const auto& [name, text] : files) fuzzWriteFile(name, text);

    std::vector<std::string> args = {"fuzz_checker", "in.txt", interactor ? "tout.txt" : "out.txt", "ans.txt"};
    if (interactor && (more & 2)) args[2] = "/dev/full";
    if (resultKind != 0) {
        args.push_back(resultKind == 3 ? unwritablePath(more >> 2) : std::string("result.txt"));
        if (resultKind == 2) args.push_back("-appes");
    }
    if (interactor) {
        // The participant's output arrives on standard input.
        const int fd = open("out.txt", O_RDONLY);
        if (fd < 0 || dup2(fd, 0) < 0) std::abort();
        close(fd);
        if (more & 1) close(0);
    }
    if (setUp & 64)
        for (InStream* stream : {&inf, &ouf, &ans}) {
            stream->maxTokenLength = 8;
            stream->maxMessageLength = 60;
        }

    std::vector<char*> argvOut;
    for (std::string& arg : args) argvOut.push_back(arg.data());
    argvOut.push_back(nullptr);
    if (interactor)
        registerInteraction(static_cast<int>(args.size()), argvOut.data());
    else
        registerVardexCmd(static_cast<int>(args.size()), argvOut.data());
    if (setUp & 128) setTestCase(3);

    Run run{FuzzScript(script), *under, interactor, "", 0};
    while (!run.script.done()) run.runOperation(run.script.byte());
    quitf(_ok, "%d values: %s", run.values, run.seen.c_str());
}

FUZZ_ENTRY("checker", fuzzChecker)
