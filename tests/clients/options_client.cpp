// A generator that answers queries about its own command line. It registers
// (unless VARDEX_NO_REGISTER is set), then reads one query a line from standard
// input: "<command> <text>", the text being everything after the first space
// (possibly empty), and prints one answer line.
//
// By key: int uint ll ull short ushort schar uchar bool str str-t double ldouble
// has. By index: @int @uint @bool @str @str-t. Conversions: conv-int conv-int-nn
// conv-uint conv-ll conv-ull conv-ld exp. Parser: dump, argv, type <text>,
// parse <index>, prepare0.
#include "vardex.h"

namespace {

// Copies of main's argc and argv, set before the first query so that parse and prepare0 can hand
// over the raw command line, even when registration was skipped.
int argumentCount = 0;
char** arguments = nullptr;

// std::map iterates in key order, so the output doesn't depend on the order of the arguments; an
// empty map prints {}.
void printMap(const std::map<std::string, std::string>& opts) {
    std::printf("{");
    for (const auto& [key, value] : opts) std::printf("[%s=%s]", key.c_str(), value.c_str());
    std::printf("}\n");
}

// Floating-point values are widened to long double, so one format with 15 significant digits
// serves both double and long double.
template <typename T>
void printNumber(T value) {
    if constexpr (std::is_floating_point<T>::value)
        std::printf("%.15Lg\n", static_cast<long double>(value));
    else
        std::printf("%s\n", vtos(value).c_str());
}

void answer(const std::string& command, const std::string& text) {
    // Only commands starting with @ take an index: "@int 2" gives 2, while "@int" without text
    // gives 0. An empty command is fine here, since command[0] is then the null character.
    const int index = text.empty() || command[0] != '@' ? 0 : std::atoi(text.c_str());
    // In this chain signed and unsigned char are cast to int, so they print through the int form
    // of printNumber.
    if (command == "int") printNumber(opt<int>(text));
    else if (command == "uint") printNumber(opt<unsigned int>(text));
    else if (command == "ll") printNumber(opt<long long>(text));
    else if (command == "ull") printNumber(opt<unsigned long long>(text));
    else if (command == "short") printNumber(opt<short>(text));
    else if (command == "ushort") printNumber(opt<unsigned short>(text));
    else if (command == "schar") printNumber(static_cast<int>(opt<signed char>(text)));
    else if (command == "uchar") printNumber(static_cast<int>(opt<unsigned char>(text)));
    else if (command == "bool") std::printf("%s\n", opt<bool>(text) ? "true" : "false");
    else if (command == "str") std::printf("[%s]\n", opt(text).c_str());
    else if (command == "str-t") std::printf("[%s]\n", opt<std::string>(text).c_str());
    else if (command == "double") printNumber(opt<double>(text));
    else if (command == "ldouble") printNumber(opt<long double>(text));
    else if (command == "has") std::printf("%s\n", has_opt(text) ? "true" : "false");
    else if (command == "@int") printNumber(opt<int>(index));
    else if (command == "@uint") printNumber(opt<unsigned int>(index));
    else if (command == "@bool") std::printf("%s\n", opt<bool>(index) ? "true" : "false");
    else if (command == "@str") std::printf("[%s]\n", opt(index).c_str());
    else if (command == "@str-t") std::printf("[%s]\n", opt<std::string>(index).c_str());
    else if (command == "conv-int") printNumber(optValueToIntegral<int>(text, false));
    else if (command == "conv-int-nn") printNumber(optValueToIntegral<int>(text, true));
    else if (command == "conv-uint") printNumber(optValueToIntegral<unsigned int>(text, true));
    else if (command == "conv-ll") printNumber(optValueToIntegral<long long>(text, false));
    else if (command == "conv-ull") printNumber(optValueToIntegral<unsigned long long>(text, true));
    else if (command == "conv-ld") printNumber(optValueToLongDouble(text));
    else if (command == "exp") std::printf("[%s]\n", parseExponentialOptValue(text).c_str());
    else if (command == "dump") printMap(__vardex_opts);
    else if (command == "argv") {
        for (const std::string& argument : __vardex_argv) std::printf("[%s]", argument.c_str());
        std::printf("\n");
    } else if (command == "type") {
        // getOptType gets a writable, null-terminated buffer; the word null stands for a null
        // pointer, so that word itself can't be tested as text.
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back(0);
        std::printf("%d\n", getOptType(text == "null" ? nullptr : copy.data()));
    } else if (command == "parse") {
        // A fresh map keeps this call's result apart from __vardex_opts. A return of 2 with n
        // mapped to 5 prints as 2 {[n=5]}.
        std::map<std::string, std::string> opts;
        const unsigned consumed = parseOpt(static_cast<unsigned>(argumentCount), arguments,
                                           static_cast<unsigned>(std::atoi(text.c_str())), opts);
        std::printf("%u ", consumed);
        printMap(opts);
    } else if (command == "prepare0") {
        prepareOpts(0, arguments);
    } else {
        std::printf("unknown command '%s'\n", command.c_str());
        // std::exit flushes stdout, so the message gets out although main's fflush isn't reached.
        std::exit(10);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    argumentCount = argc;
    arguments = argv;
    // Only the variable's presence counts: setting it to an empty value also skips registration.
    if (std::getenv("VARDEX_NO_REGISTER") == nullptr) registerGen(argc, argv, 1);
    std::string line;
    while (std::getline(std::cin, line)) {
        // Only the first space splits: "str a b" gives str and "a b"; "dump" has no space, so
        // substr takes the whole line and the text is empty.
        const std::size_t space = line.find(' ');
        answer(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
        // Flushed per query, so earlier answers are already out if a later query ends the process.
        std::fflush(stdout);
    }
    return 0;
}
