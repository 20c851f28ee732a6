// Interactor: the participant guesses a hidden number x in 1..n. It asks
// "? y" and is told "<" (x < y), ">" (x > y) or "=", and ends with "! y".
// Full score within `limit` questions, a share of it up to twice as many.
// Input: n x limit. The number of questions is written to the test output.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerInteraction(argc, argv);

    int n = inf.readInt(1, 1000000000, "n");
    int x = inf.readInt(1, n, "x");
    int limit = inf.readInt(1, 60, "limit");

    std::cout << n << std::endl;

    int questions = 0;
    while (true) {
        std::string kind = ouf.readToken("[?!]", "kind");
        int y = ouf.readInt(1, n, "y");
        if (kind == "!") {
            tout << questions << std::endl;
            if (y != x) quitf(_wa, "the number is %d, but the answer is %d", x, y);
            if (questions <= limit) quitp(1.0, "guessed %d with %d questions", x, questions);
            quitp(double(limit) / questions, "guessed %d with %d questions, %d allowed", x, questions, limit);
        }
        questions++;
        if (questions > 2 * limit) quitf(_wa, "more than %d questions", 2 * limit);
        std::cout << (x < y ? "<" : x > y ? ">" : "=") << std::endl;
    }
}
