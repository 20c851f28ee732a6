// Accepts "a b" with 1 <= a <= b and a + b = n (n from the input); the
// reason for a rejection goes to judgemessage.txt in the feedback folder.
#include <fstream>
#include <iostream>
#include <string>

static int verdict(const std::string& feedback, int code, const std::string& message) {
    std::ofstream(feedback + "/judgemessage.txt") << message << "\n";
    return code;
}

int main(int argc, char** argv) {
    if (argc < 4) return 1;
    long long n = 0, a = 0, b = 0;
    std::ifstream(argv[1]) >> n;
    std::string extra;
    if (!(std::cin >> a >> b)) return verdict(argv[3], 43, "expected two integers");
    if (std::cin >> extra) return verdict(argv[3], 43, "more output than two integers");
    if (a < 1 || a > b) return verdict(argv[3], 43, "need 1 <= a <= b");
    if (a + b != n) return verdict(argv[3], 43, "a + b is " + std::to_string(a + b) + ", not " + std::to_string(n));
    return verdict(argv[3], 42, "right");
}
