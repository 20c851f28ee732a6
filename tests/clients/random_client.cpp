// A generator that drives rnd from a script on standard input, so its command
// line stays free for the seed. It registers first (version from
// VARDEX_GEN_VERSION: a number, or "old" for the two-argument form; 1 when
// unset), then runs one command a line and prints "<result> steps=<k>", k being
// the number of generator steps the operation consumed.
//
// Commands: seed | fresh | setseed X | setnext X | bits B | next N | nextll N |
// range FROM TO | wnext N TYPE | distinct[-ll|-ull|-short|-char|-uchar|-bool]
// SIZE FROM TO | shuffle COUNT
#include "vardex.h"
#include "random_steps.h"

namespace {

// Inverse of the multiplier modulo 2^48 (the multiplier is odd), by Newton steps.
unsigned long long inverseMultiplier() {
    unsigned long long inverse = random_t::multiplier;  // correct to 3 bits
    for (int i = 0; i < 5; i++) inverse *= 2 - random_t::multiplier * inverse;
    return inverse & random_t::mask;
}

// The state whose next step gives `target`.
unsigned long long predecessor(unsigned long long target) {
    return ((target - random_t::addend) * inverseMultiplier()) & random_t::mask;
}

template <typename T>
void printValues(const std::vector<T>& values) {
    for (std::size_t i = 0; i < values.size(); i++) {
        if (i > 0) std::printf(" ");
        std::printf("%s", vtos(static_cast<long long>(values[i])).c_str());
    }
    if (values.empty()) std::printf("-");
}

void printUnsignedValues(const std::vector<unsigned long long>& values) {
    for (std::size_t i = 0; i < values.size(); i++) std::printf(i > 0 ? " %llu" : "%llu", values[i]);
    if (values.empty()) std::printf("-");
}

template <typename T>
std::vector<T> distinctOf(std::istringstream& in) {
    long long size = 0;
    long long from = 0;
    long long to = 0;
    in >> size >> from >> to;
    return rnd.distinct<T>(static_cast<int>(size), static_cast<T>(from), static_cast<T>(to));
}

void run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    const unsigned long long before = rnd.seed;
    if (command == "seed") {
        std::printf("%llx", rnd.seed);
    } else if (command == "fresh") {
        std::printf("%llu", random_t().seed);
    } else if (command == "setseed" || command == "setnext") {
        unsigned long long value = 0;
        in >> value;
        rnd.seed = command == "setseed" ? value : predecessor(value);
        std::printf("ok\n");
        return;
    } else if (command == "bits") {
        int bits = 0;
        in >> bits;
        std::printf("%lld", rnd.nextBits(bits));
    } else if (command == "next") {
        int n = 0;
        in >> n;
        std::printf("%d", rnd.next(n));
    } else if (command == "nextll") {
        long long n = 0;
        in >> n;
        std::printf("%lld", rnd.next(n));
    } else if (command == "range") {
        int from = 0;
        int to = 0;
        in >> from >> to;
        std::printf("%d", rnd.next(from, to));
    } else if (command == "wnext") {
        int n = 0;
        int type = 0;
        in >> n >> type;
        std::printf("%d", rnd.wnext(n, type));
    } else if (command == "distinct") {
        printValues(distinctOf<int>(in));
    } else if (command == "distinct-ll") {
        printValues(distinctOf<long long>(in));
    } else if (command == "distinct-short") {
        printValues(distinctOf<short>(in));
    } else if (command == "distinct-char") {
        printValues(distinctOf<signed char>(in));
    } else if (command == "distinct-uchar") {
        printValues(distinctOf<unsigned char>(in));
    } else if (command == "distinct-bool") {
        printValues(distinctOf<bool>(in));
    } else if (command == "distinct-ull") {
        unsigned long long size = 0;
        unsigned long long from = 0;
        unsigned long long to = 0;
        in >> size >> from >> to;
        printUnsignedValues(rnd.distinct<unsigned long long>(static_cast<int>(size), from, to));
    } else if (command == "shuffle") {
        int count = 0;
        in >> count;
        std::vector<int> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; i++) values[static_cast<std::size_t>(i)] = i;
        shuffle(values.begin(), values.end());
        printValues(values);
    } else {
        std::printf("unknown command '%s'\n", command.c_str());
        std::exit(10);
    }
    std::printf(" steps=%d\n", stepsSince(before));
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* version = std::getenv("VARDEX_GEN_VERSION");
    if (version != nullptr && std::string(version) == "old")
        registerGen(argc, argv);
    else
        registerGen(argc, argv, version != nullptr ? std::atoi(version) : 1);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        run(line);
        std::fflush(stdout);
    }
    return 0;
}
