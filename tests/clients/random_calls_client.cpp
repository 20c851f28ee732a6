// A generator that drives the wider calls of rnd from a script on standard
// input (its command line only seeds it): one command a line, printing
// "<result> steps=<k>", k being the number of generator steps consumed.
// Doubles are printed in hexadecimal (%a), so they compare bit for bit.
//
// Commands: seed | setSeed S | next-u N | next-l N | next-ul N | next-ull N |
// range-ll A B | range-u A B | range-ul A B | range-ull A B | range-mixed A B |
// double | double-n X | double-range A B | wnext-ll N T | wnext-d N T |
// wnext-range A B T | wnext-range-ll A B T | wnext-range-d A B T |
// any N | any-range N | any-set N | perm N | perm-from N F |
// partition K S | partition-min K S M | partition-ll K S M |
// pattern-fmt P X | pattern TEXT
#include "vardex.h"
#include "random_steps.h"

namespace {

template <typename T>
void printAll(const std::vector<T>& values) {
    for (std::size_t i = 0; i < values.size(); i++) std::cout << (i > 0 ? " " : "") << values[i];
    if (values.empty()) std::cout << "-";
}

void run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    unsigned long long before = rnd.seed;
    if (command == "seed") {
        std::printf("%llx", rnd.seed);
    } else if (command == "setSeed") {
        long long s = 0;
        in >> s;
        rnd.setSeed(s);
        before = rnd.seed;  // steps are counted from the new state
        std::printf("%llx", rnd.seed);
    } else if (command == "next-u") {
        unsigned int n = 0;
        in >> n;
        unsigned int r = rnd.next(n);
        std::printf("%u", r);
    } else if (command == "next-l") {
        long n = 0;
        in >> n;
        long r = rnd.next(n);
        std::printf("%ld", r);
    } else if (command == "next-ul") {
        unsigned long n = 0;
        in >> n;
        unsigned long r = rnd.next(n);
        std::printf("%lu", r);
    } else if (command == "next-ull") {
        unsigned long long n = 0;
        in >> n;
        unsigned long long r = rnd.next(n);
        std::printf("%llu", r);
    } else if (command == "range-ll") {
        long long a = 0, b = 0;
        in >> a >> b;
        long long r = rnd.next(a, b);
        std::printf("%lld", r);
    } else if (command == "range-u") {
        unsigned int a = 0, b = 0;
        in >> a >> b;
        unsigned int r = rnd.next(a, b);
        std::printf("%u", r);
    } else if (command == "range-ul") {
        unsigned long a = 0, b = 0;
        in >> a >> b;
        unsigned long r = rnd.next(a, b);
        std::printf("%lu", r);
    } else if (command == "range-ull") {
        unsigned long long a = 0, b = 0;
        in >> a >> b;
        unsigned long long r = rnd.next(a, b);
        std::printf("%llu", r);
    } else if (command == "range-mixed") {
        int a = 0;
        long long b = 0;
        in >> a >> b;
        long long r = rnd.next(a, b);
        std::printf("%lld", r);
    } else if (command == "double") {
        std::printf("%a", rnd.next());
    } else if (command == "double-n") {
        double n = 0;
        in >> n;
        std::printf("%a", rnd.next(n));
    } else if (command == "double-range") {
        double a = 0, b = 0;
        in >> a >> b;
        std::printf("%a", rnd.next(a, b));
    } else if (command == "wnext-ll") {
        long long n = 0;
        int type = 0;
        in >> n >> type;
        std::printf("%lld", rnd.wnext(n, type));
    } else if (command == "wnext-d") {
        double n = 0;
        int type = 0;
        in >> n >> type;
        std::printf("%a", rnd.wnext(n, type));
    } else if (command == "wnext-range") {
        int a = 0, b = 0, type = 0;
        in >> a >> b >> type;
        int r = rnd.wnext(a, b, type);
        std::printf("%d", r);
    } else if (command == "wnext-range-ll") {
        long long a = 0, b = 0;
        int type = 0;
        in >> a >> b >> type;
        long long r = rnd.wnext(a, b, type);
        std::printf("%lld", r);
    } else if (command == "wnext-range-d") {
        double a = 0, b = 0;
        int type = 0;
        in >> a >> b >> type;
        std::printf("%a", rnd.wnext(a, b, type));
    } else if (command == "any" || command == "any-range" || command == "any-set") {
        int n = 0;
        in >> n;
        std::vector<int> values;
        for (int i = 0; i < n; i++) values.push_back(100 + i);
        if (command == "any") {
            std::printf("%d", rnd.any(values));
        } else if (command == "any-range") {
            std::printf("%d", rnd.any(values.begin(), values.end()));
        } else {
            const std::set<int> set(values.begin(), values.end());
            std::printf("%d", rnd.any(set));
        }
    } else if (command == "perm") {
        int n = 0;
        in >> n;
        printAll(rnd.perm(n));
    } else if (command == "perm-from") {
        int n = 0;
        long long first = 0;
        in >> n >> first;
        printAll(rnd.perm(n, first));
    } else if (command == "partition") {
        int size = 0, sum = 0;
        in >> size >> sum;
        printAll(rnd.partition(size, sum));
    } else if (command == "partition-min") {
        int size = 0, sum = 0, minPart = 0;
        in >> size >> sum >> minPart;
        printAll(rnd.partition(size, sum, minPart));
    } else if (command == "partition-ll") {
        int size = 0;
        long long sum = 0, minPart = 0;
        in >> size >> sum >> minPart;
        printAll(rnd.partition(size, sum, minPart));
    } else if (command == "pattern-fmt") {
        std::string format;
        int value = 0;
        in >> format >> value;
        std::cout << rnd.next(format.c_str(), value);
    } else if (command == "pattern") {
        std::string text;
        in >> text;
        std::cout << rnd.next(text);
    } else {
        std::printf("unknown command '%s'\n", command.c_str());
        std::exit(10);
    }
    std::cout.flush();
    std::printf(" steps=%d\n", stepsSince(before));
}

}  // namespace

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        run(line);
        std::fflush(stdout);
    }
    return 0;
}
