// A scoring checker that ends through one of the forms of quitp, chosen by the
// first word of the answer file. Calls of both kinds stand side by side: the
// long-standing ones (points and a message) and the ones with a format; each
// must pick exactly one overload, or this file would not compile.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerVardexCmd(argc, argv);
    std::string form = ans.readWord();

    if (form == "double-text") quitp(0.5, "text");
    if (form == "double-percent") quitp(0.5, "50% done");
    if (form == "int-string") quitp(1, std::string("one ") + "point");
    if (form == "double-string") quitp(0.25, std::string("a quarter"));
    if (form == "double-alone") quitp(2.0);
    if (form == "int-alone") quitp(3);
    if (form == "longlong-text") quitp(7LL, "seven");
    if (form == "longlong-string") quitp(-7LL, std::string("minus seven"));
    if (form == "long-string") quitp(5L, std::string("five"));

    if (form == "int-format") quitp(3, "%d of %d tests, %s", 3, 5, "partial");
    if (form == "longlong-format") quitp(10000000000LL, "%lld operations", 123456789012LL);
    if (form == "float-format") quitp(0.5f, "half of %c", 'x');
    if (form == "double-format") quitp(0.25, "%d of %d", 1, 4);
    if (form == "longdouble-format") quitp(0.75L, "ratio %.3f", 0.75);
    if (form == "size-format") quitp(std::size_t(4), "%zu items", std::size_t(4));
    if (form == "double-format-percent") quitp(0.5, "%d%% done", 50);

    quitf(_fail, "unknown form '%s'", form.c_str());
}
