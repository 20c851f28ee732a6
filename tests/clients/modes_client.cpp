// A checker or interactor registered through the real entry points, for the
// command-line rules, the help text, the test output and startTest.
//
// VARDEX_ROLE: checker (registerVardexCmd, default), interactor
// (registerInteraction), vardex (registerVardex with the command-line
// arguments passed as its arguments), none (no registration).
// VARDEX_NAME: when set, setName("%s", value) runs before registration.
// VARDEX_ACTION after registration:
//   (empty)       quit(_ok, "registered")
//   streams       print the three streams' names and opened flags to standard output, then quit(_ok)
//   relay         interactor: read n and n integers from inf, send them to standard output,
//                 read the participant's sum from ouf, write it to tout, judge it
//   tout-wa       write "partial" to tout, then quit(_wa, "bad")
//   tout-return   write "data" to tout and return from main without a verdict
//   tests         none: startTest(7), startTest(8) each printing a line; then startTest(9)
#include "vardex.h"

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// registerVardex with the given strings; the count picks the call's arity.
void registerVardexWith(const std::vector<char*>& a) {
    switch (a.size()) {
        case 0: registerVardex(0); break;
        case 1: registerVardex(1, a[0]); break;
        case 2: registerVardex(2, a[0], a[1]); break;
        case 3: registerVardex(3, a[0], a[1], a[2]); break;
        case 4: registerVardex(4, a[0], a[1], a[2], a[3]); break;
        case 5: registerVardex(5, a[0], a[1], a[2], a[3], a[4]); break;
        default: registerVardex(6, a[0], a[1], a[2], a[3], a[4], a[5]); break;
    }
}

void printStreams() {
    for (InStream* s : {&inf, &ouf, &ans})
        std::printf("%s opened=%d mode=%d\n", s->name.c_str(), s->opened ? 1 : 0, static_cast<int>(s->mode));
}

void relay() {
    const int n = inf.readInt();
    std::vector<long long> values = inf.readLongs(n, 1);
    long long sum = 0;
    std::printf("%d\n", n);
    for (long long v : values) {
        std::printf("%lld ", v);
        sum += v;
    }
    std::printf("\n");
    std::fflush(stdout);
    const long long answer = ouf.readLong();
    tout << answer << std::endl;
    if (answer != sum) quitf(_wa, "expected %lld, found %lld", sum, answer);
    quitf(_ok, "sum %lld", sum);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string role = env("VARDEX_ROLE");
    const std::string action = env("VARDEX_ACTION");
    if (std::getenv("VARDEX_NAME") != nullptr) setName("%s", env("VARDEX_NAME"));

    if (role == "none") {
        if (action == "tests") {
            startTest(7);
            std::printf("test seven\n");
            startTest(8);
            std::printf("test eight\n");
            startTest(9);
            std::printf("test nine\n");
        }
        return 0;
    }
    if (role == "interactor")
        registerInteraction(argc, argv);
    else if (role == "vardex")
        registerVardexWith(std::vector<char*>(argv + 1, argv + argc));
    else
        registerVardexCmd(argc, argv);

    if (action == "streams") {
        printStreams();
        quit(_ok, "registered");
    }
    if (action == "relay") relay();
    if (action == "tout-wa") {
        tout << "partial" << std::endl;
        quit(_wa, "bad");
    }
    if (action == "tout-return") {
        tout << "data\n";
        return 0;
    }
    quit(_ok, "registered");
}
