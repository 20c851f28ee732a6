// Fuzz target: a validator reading a fuzzed standard input strictly, with
// ranges, value names, features and the test overview log, as chosen by a
// script that is part of the input.
//
// Input layout:
//   byte 0   set-up bits:
//            0    --testOverviewLogFileName log.txt
//            1    --testset t1 --group g1 (before the log option when both)
//            2    registerValidation() without the command line
//            3    standard input closed
//            4    the log on a path that cannot be written (/dev/full or a
//                 missing folder, by bit 5)
//            6    setTestCase(2) before reading
//            7    end without readEof (the exit-time guard then fails the run)
//   byte 1   N, the length of the script
//   N bytes  the script (see runOperation); when it runs out the validator
//            calls inf.readEof() and returns
//   the rest standard input
#include "vardex.h"

#include <fcntl.h>
#include <unistd.h>

#include "fuzz_harness.h"

namespace {

const char* const patterns[] = {"[a-z]{1,10}", "[0-9]+", "0|[1-9][0-9]{0,8}", "[A-Z](a|b)", "[^#]*",
                                "[\\ -~]{0,20}", "yes|no",  "(",                 "[a-z]*[a-z]"};
const char* const names[] = {"n", "m", "a", "", "k2", "x_y", "\x01"};
const char* const features[] = {"tree", "star", "a\tb", "path", ""};
const int intBounds[][2] = {{1, 100000}, {-10, 10}, {0, 0}, {INT_MIN, INT_MAX}, {7, 3}};
const long long longBounds[][2] = {{1, 1000000000000000000LL}, {LLONG_MIN, LLONG_MAX}, {-5, 5}};
const unsigned long long unsignedBounds[][2] = {{0, ULLONG_MAX}, {1, 100}};
const double doubleBounds[][2] = {{0, 1}, {-1000, 1000}, {-1e-9, 1e-9}, {2, -2}};
const int digitCounts[][2] = {{0, 6}, {1, 2}, {3, 3}, {0, 0}, {5, 4}};
const int sizes[] = {1, 2, 3, 0, 4, 7, 10, -3};
// Expected by readChar: a line end is readEoln's to demand (readChar would
// quote it raw in its message).
const char characters[] = {' ', ',', 'a', '0', '-', '\t'};

struct Run {
    FuzzScript script;
    InStream& in = inf;

    std::string name() { return script.pick(names); }

    void runOperation(unsigned op) {
        switch (op % 24) {
            case 0: {
                const auto& b = script.pick(intBounds);
                in.readInt(b[0], b[1], name());
                return;
            }
            case 1: {
                const auto& b = script.pick(longBounds);
                in.readLong(b[0], b[1], name());
                return;
            }
            case 2: {
                const auto& b = script.pick(unsignedBounds);
                in.readUnsignedLong(b[0], b[1], name());
                return;
            }
            case 3: {
                const auto& b = script.pick(doubleBounds);
                in.readDouble(b[0], b[1], name());
                return;
            }
            case 4: {
                const auto& b = script.pick(doubleBounds);
                const auto& d = script.pick(digitCounts);
                in.readStrictDouble(b[0], b[1], d[0], d[1], name());
                return;
            }
            case 5: {
                const std::string p = script.pick(patterns);
                in.readToken(p, name());
                return;
            }
            case 6: {
                const std::string p = script.pick(patterns);
                in.readLine(p, name());
                return;
            }
            case 7: {
                const int size = script.pick(sizes);
                const auto& b = script.pick(intBounds);
                in.readInts(size, b[0], b[1], name(), 1);
                return;
            }
            case 8: {
                const int size = script.pick(sizes);
                const auto& b = script.pick(longBounds);
                in.readLongs(size, b[0], b[1], name(), 0);
                return;
            }
            case 9: {
                const int size = script.pick(sizes);
                const auto& b = script.pick(doubleBounds);
                const auto& d = script.pick(digitCounts);
                in.readStrictDoubles(size, b[0], b[1], d[0], d[1], name(), 1);
                return;
            }
            case 10: {
                const int size = script.pick(sizes);
                const std::string p = script.pick(patterns);
                in.readTokens(size, p, name(), 1);
                return;
            }
            case 11: {
                const int size = script.pick(sizes);
                const std::string p = script.pick(patterns);
                in.readLines(size, p, name(), 1);
                return;
            }
            case 12: in.readSpace(); return;
            case 13: in.readEoln(); return;
            case 14: in.readEof(); return;
            case 15: in.readChar(script.pick(characters)); return;
            case 16: in.eoln(); return;
            case 17: in.seekEoln(); return;
            case 18: in.eof(); return;
            case 19: addFeature(script.pick(features)); return;
            case 20: feature(script.pick(features)); return;
            case 21:
                if (script.byte() % 2)
                    std::printf("%s\n", validator.testset().c_str());
                else
                    std::printf("%s\n", validator.group().c_str());
                return;
            case 22: in.readWord(); return;
            default: {
                const auto& b = script.pick(intBounds);
                in.readInteger(b[0], b[1], name());
                return;
            }
        }
    }
};

}  // namespace

// The program: what main does with the input.
int fuzzValidator(const std::string& data) {
    const unsigned setUp = data.size() > 0 ? static_cast<unsigned char>(data[0]) : 0;
    const std::size_t scriptLength = data.size() > 1 ? static_cast<unsigned char>(data[1]) : 0;
    const std::string script = data.substr(std::min<std::size_t>(2, data.size()), scriptLength);
    const std::string input = data.size() > 2 + scriptLength ? data.substr(2 + scriptLength) : std::string();

    // Standard input is a file, as a judging system gives it.
    fuzzWriteFile("stdin.txt", input);
    const int fd = open("stdin.txt", O_RDONLY);
    if (fd < 0 || dup2(fd, 0) < 0) std::abort();
    close(fd);
    if (setUp & 8) close(0);

    std::vector<std::string> args = {"fuzz_validator"};
    if (setUp & 2) args.insert(args.end(), {"--testset", "t1", "--group", "g1"});
    if (setUp & 1) {
        args.push_back("--testOverviewLogFileName");
        args.push_back(!(setUp & 16) ? "log.txt" : (setUp & 32) ? "/dev/full" : "missing/log.txt");
    }
    std::vector<char*> argvOut;
    for (std::string& arg : args) argvOut.push_back(arg.data());
    argvOut.push_back(nullptr);
    if (setUp & 4)
        registerValidation();
    else
        registerValidation(static_cast<int>(args.size()), argvOut.data());
    if (setUp & 64) setTestCase(2);

    Run run{FuzzScript(script)};
    while (!run.script.done()) run.runOperation(run.script.byte());
    if (!(setUp & 128)) inf.readEof();
    return 0;
}

FUZZ_ENTRY("validator", fuzzValidator)
