// A checker, validator or interactor built with the judge convention of the
// ICPC problem package format (VARDEX_ICPC): exit codes 42 and 43, the output
// under test on standard input, messages in the feedback folder.
//
// VARDEX_ROLE: checker (registerVardexCmd, default), validator
// (registerValidation(argc, argv)), interactor (registerInteraction).
// VARDEX_ACTION after registration:
//   read     checker: one integer of ouf against one of ans; validator: an
//            integer 1..10 named n, a line end, the end of the input, then a
//            return from main; interactor: sends the input's integer, reads
//            the participant's double of it from ouf and judges it
//   ok, wa, pe, fail, pc     that verdict with the message "verdict" (a
//            validator reports every verdict on a stream of the test: a failure)
//   points   quitp(2.5, "of 3")
//   none     return from main without a verdict
#define VARDEX_ICPC
#define VARDEX_STRICT_LF
#include "vardex.h"

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string role = env("VARDEX_ROLE");
    const std::string action = env("VARDEX_ACTION");
    if (role == "validator")
        registerValidation(argc, argv);
    else if (role == "interactor")
        registerInteraction(argc, argv);
    else
        registerVardexCmd(argc, argv);

    if (action == "read") {
        if (role == "validator") {
            inf.readInt(1, 10, "n");
            inf.readEoln();
            inf.readEof();
            return 0;
        }
        if (role == "interactor") {
            const int n = inf.readInt();
            std::printf("%d\n", n);
            std::fflush(stdout);
            const int found = ouf.readInt();
            tout << found << std::endl;
            if (found != 2 * n) quitf(_wa, "expected %d, found %d", 2 * n, found);
            quitf(_ok, "%d", found);
        }
        const int expected = ans.readInt();
        const int found = ouf.readInt();
        if (found != expected) quitf(_wa, "expected %d, found %d", expected, found);
        quitf(_ok, "%d", found);
    }
    if (action == "ok") quit(_ok, "verdict");
    if (action == "wa") quit(_wa, "verdict");
    if (action == "pe") quit(_pe, "verdict");
    if (action == "fail") quit(_fail, "verdict");
    if (action == "pc") quit(_pc(3), "verdict");
    if (action == "points") quitp(2.5, "of 3");
    return 0;
}
