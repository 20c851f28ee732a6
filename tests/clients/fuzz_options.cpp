// Fuzz target: a generator registered with a fuzzed command line, reading its
// options by key and by index with every conversion, as chosen by a script that
// is part of the input.
//
// Input layout:
//   byte 0   N, the length of the script
//   N bytes  the script: each read is an operation byte and a parameter byte
//            that names the key (a fixed key, or the key of one of the
//            arguments) or the index
//   the rest the arguments after the program name, separated by NUL bytes
//
// Every value read is printed on standard output; the generator then returns.
#include "vardex.h"

#include "fuzz_harness.h"

namespace {

const char* const fixedKeys[] = {"n", "m", "x", "flag", "", "a", "b", "n10", "key"};

struct Run {
    FuzzScript script;
    std::vector<std::string> args;   // argv[0] included

    // A fixed key (choice below 128), or the key argument choice - 128 would
    // give: without its dashes and cut at its first "=".
    std::string key() {
        const unsigned choice = script.byte();
        if (choice < 128 || args.size() < 2) return fixedKeys[choice % (sizeof fixedKeys / sizeof *fixedKeys)];
        std::string text = args[1 + (choice - 128) % (args.size() - 1)];
        text.erase(0, std::min<std::size_t>(text.find_first_not_of('-'), 2));
        return text.substr(0, text.find('='));
    }

    // Mostly a valid index; now and then one out of range.
    int index() {
        const unsigned choice = script.byte();
        if (choice >= 250) return choice == 250 ? -1 : choice == 251 ? INT_MIN : INT_MAX;
        return static_cast<int>(choice % (args.size() + 1));
    }

    template <typename T>
    void show(const char* what, const T& value) {
        std::printf("%s %s\n", what, vtos(value).c_str());
    }
    void show(const char* what, const std::string& value) { std::printf("%s %s\n", what, __vardex_part(value).c_str()); }
    void show(const char* what, bool value) { std::printf("%s %d\n", what, value ? 1 : 0); }
    void show(const char* what, long double value) { std::printf("%s %.21Lg\n", what, value); }

    void runOperation(unsigned op) {
        switch (op % 20) {
            case 0: return show("int", opt<int>(key()));
            case 1: return show("long long", opt<long long>(key()));
            case 2: return show("unsigned", opt<unsigned>(key()));
            case 3: return show("double", opt<double>(key()));
            case 4: return show("bool", opt<bool>(key()));
            case 5: return show("string", opt(key()));
            case 6: return show("has", has_opt(key()));
            case 7: return show("int@", opt<int>(index()));
            case 8: return show("long long@", opt<long long>(index()));
            case 9: return show("unsigned@", opt<unsigned>(index()));
            case 10: return show("double@", opt<double>(index()));
            case 11: return show("bool@", opt<bool>(index()));
            case 12: return show("string@", opt(index()));
            case 13: return show("unsigned long long", opt<unsigned long long>(key()));
            case 14: return show("short", opt<short>(key()));
            case 15: return show("long double@", opt<long double>(index()));
            case 16: return show("exponential", parseExponentialOptValue(opt(index())));
            case 17: {
                const std::string text = opt(index());
                return show("integral", optValueToIntegral<long long>(text, script.byte() % 2));
            }
            case 18: return show("float", optValueToLongDouble(opt(index())));
            default: return show("random", rnd.next(1, 1000));
        }
    }
};

}  // namespace

// The program: what main does with the input.
int fuzzOptions(const std::string& data) {
    const std::size_t scriptLength = data.size() > 0 ? static_cast<unsigned char>(data[0]) : 0;
    const std::string script = data.substr(std::min<std::size_t>(1, data.size()), scriptLength);

    std::vector<std::string> args = {"fuzz_options"};
    if (data.size() > 1 + scriptLength)
        for (const std::string& arg : fuzzSplitAtNul(data.substr(1 + scriptLength))) args.push_back(arg);

    std::vector<char*> argvOut;
    for (std::string& arg : args) argvOut.push_back(arg.data());
    argvOut.push_back(nullptr);
    registerGen(static_cast<int>(args.size()), argvOut.data(), 1);

    Run run{FuzzScript(script), args};
    while (!run.script.done()) run.runOperation(run.script.byte());
    return 0;
}

FUZZ_ENTRY("options", fuzzOptions)
