// Prints the results of the message and comparison helpers a checker uses, one
// line per call, for the call given on the command line:
//   englishEnding X..., compress TEXT, upperCase TEXT, lowerCase TEXT,
//   toString TYPE VALUE (TYPE int, uint, ll, ull, long, double, float, ldouble),
//   doubleCompare EXPECTED RESULT MAXERROR, doubleDelta EXPECTED RESULT,
//   ensure pass|fail (checks in a program that never registered).
// Numbers are read with strtod/strtoll (so "nan", "inf" and "0x1p-1074" work);
// doubleDelta is printed with %.17g.
#include "vardex.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return 2;
    const std::string call = args[0];
    auto real = [&](std::size_t i) { return std::strtod(args.at(i).c_str(), nullptr); };

    if (call == "englishEnding") {
        for (std::size_t i = 1; i < args.size(); i++)
            std::printf("%s\n", englishEnding(static_cast<int>(std::strtoll(args[i].c_str(), nullptr, 10))).c_str());
    } else if (call == "compress") {
        std::printf("%s\n", compress(args.at(1)).c_str());
    } else if (call == "upperCase") {
        std::printf("%s\n", upperCase(args.at(1)).c_str());
    } else if (call == "lowerCase") {
        std::printf("%s\n", lowerCase(args.at(1)).c_str());
    } else if (call == "toString") {
        const std::string type = args.at(1);
        const char* text = args.at(2).c_str();
        std::string s;
        if (type == "int") s = toString(static_cast<int>(std::strtoll(text, nullptr, 10)));
        if (type == "uint") s = toString(static_cast<unsigned int>(std::strtoull(text, nullptr, 10)));
        if (type == "ll") s = toString(std::strtoll(text, nullptr, 10));
        if (type == "ull") s = toString(std::strtoull(text, nullptr, 10));
        if (type == "long") s = toString(std::strtol(text, nullptr, 10));
        if (type == "double") s = toString(std::strtod(text, nullptr));
        if (type == "float") s = toString(std::strtof(text, nullptr));
        if (type == "ldouble") s = toString(std::strtold(text, nullptr));
        std::printf("%s\n", s.c_str());
    } else if (call == "doubleCompare") {
        std::printf("%s\n", doubleCompare(real(1), real(2), real(3)) ? "true" : "false");
    } else if (call == "doubleDelta") {
        std::printf("%.17g\n", doubleDelta(real(1), real(2)));
    } else if (call == "ensure") {
        ensure(args.size() == 2);
        ensure(std::is_same<int, long>::value || args.at(1) == "pass");
        std::printf("passed\n");
    } else {
        return 2;
    }
    return 0;
}
