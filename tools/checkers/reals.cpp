// builtin:reals [E]: the output must hold the answer's numbers, in order, each
// within E of it, absolutely or relatively (|found - expected| <= E, or
// <= E * |expected|). E is 1e-6 unless the first arguments are "--error E".
// Run: builtin_reals [--error E] <input> <output> <answer> [<report-file> [-appes]]
#include <cmath>
#include <cstdlib>

#include "vardex.h"

int main(int argc, char* argv[]) {
    setName("real numbers within an absolute or relative error");
    const char* errorText = "1e-6";
    if (argc > 2 && std::string(argv[1]) == "--error") {
        errorText = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    registerVardexCmd(argc, argv);
    char* end = nullptr;
    const double error = std::strtod(errorText, &end);
    if (end == errorText || *end != '\0' || !std::isfinite(error) || error < 0)
        quitf(_fail, "the error bound must be a number >= 0, found '%s'", errorText);

    int count = 0;
    double worst = 0;
    while (!ans.seekEof()) {
        const double expected = ans.readDouble();
        count++;
        if (ouf.seekEof())
            quitf(_wa, "the output ends after %d numbers; number %d should be %.10g", count - 1, count, expected);
        const double found = ouf.readDouble();
        const double difference = std::fabs(found - expected);
        // NaN fails both comparisons, so it is never within the bound.
        const bool within = difference <= error || difference <= error * std::fabs(expected);
        if (!within)
            quitf(_wa, "number %d (line %d): expected %.10g, but found %.10g (error %.3g, bound %.3g)", count,
                  ouf.lastLine, expected, found, difference, error);
        worst = std::max(worst, difference);
    }
    if (!ouf.seekEof())
        quitf(_wa, "the answer has %d numbers, but the output goes on with '%s' (line %d)", count,
              __vardex_part(ouf.readToken()).c_str(), ouf.lastLine);
    quitf(_ok, "%d numbers, largest difference %.3g", count, worst);
}
