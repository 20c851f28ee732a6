// Interactive judge: reads the hidden number from the input file, answers the
// submission's questions on standard output, reads them on standard input.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

static std::string feedback;

static int verdict(int code, const std::string& message) {
    std::ofstream(feedback + "/judgemessage.txt") << message << "\n";
    return code;
}

int main(int argc, char** argv) {
    if (argc < 4) return 1;
    feedback = argv[3];
    int hidden = 0;
    std::ifstream(argv[1]) >> hidden;
    for (int asked = 0;; asked++) {
        std::string kind;
        long long x;
        if (!(std::cin >> kind >> x)) return verdict(43, "the submission stopped before its answer");
        if (kind == "!") return x == hidden ? verdict(42, "found in " + std::to_string(asked) + " questions")
                                            : verdict(43, "wrong answer " + std::to_string(x));
        if (kind != "?") return verdict(43, "expected '?' or '!', found '" + kind.substr(0, 20) + "'");
        if (asked == 10) return verdict(43, "more than 10 questions");
        std::cout << (hidden < x ? "<" : hidden > x ? ">" : "=") << std::endl;
    }
}
