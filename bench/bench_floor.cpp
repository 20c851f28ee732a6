// The floors the package's programs are compared with: what it costs only to
// print a test, or only to read one, the way the program does it.
//
//   bench_floor print-a TEST     prints the Problem A test TEST to standard output as
//                                gen_a prints its tests (snprintf per value into one
//                                string, one fwrite); the test is loaded first, and only
//                                the printing is timed: "floor-cpu SECONDS" on stderr
//   bench_floor read-a unsync    reads a Problem A test from standard input as
//                                sol_a_hash does (unsynchronised, untied streams)
//   bench_floor read-a sync      the same with default streams, as sol_a_hash2 does
//   bench_floor read-b           reads a Problem B test as sol_b does (default streams)
//
// The readers print a checksum of what they read.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

namespace {

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// gen_a's printing.
void appendNumber(std::string& out, int value) {
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", value);
    out.append(digits, static_cast<std::size_t>(length));
}

void appendLine(std::string& out, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); i++) {
        if (i > 0) out += ' ';
        appendNumber(out, values[i]);
    }
    out += '\n';
}

// Loads whole files quickly; not timed.
std::vector<int> loadIntegers(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "bench_floor: cannot open %s\n", name);
        std::exit(2);
    }
    std::vector<int> values;
    std::vector<char> block(1 << 20);
    long long value = 0;
    bool inNumber = false, negative = false;
    std::size_t length;
    while ((length = std::fread(block.data(), 1, block.size(), file)) > 0) {
        for (std::size_t i = 0; i < length; i++) {
            const char c = block[i];
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                inNumber = true;
            } else if (c == '-') {
                negative = true;
            } else {
                if (inNumber) values.push_back(static_cast<int>(negative ? -value : value));
                value = 0;
                inNumber = negative = false;
            }
        }
    }
    if (inNumber) values.push_back(static_cast<int>(negative ? -value : value));
    std::fclose(file);
    return values;
}

int printA(const char* test) {
    const std::vector<int> values = loadIntegers(test);
    if (values.size() < 3) return 2;
    const int n = values[0], m = values[1], k = values[2];
    if (values.size() != static_cast<std::size_t>(3) + m + n) return 2;
    const std::vector<int> a(values.begin() + 3, values.begin() + 3 + m);
    const std::vector<int> b(values.begin() + 3 + m, values.end());

    const double start = processSeconds();
    std::string out;
    out.reserve(static_cast<std::size_t>(n + m) * 4 + 64);
    appendNumber(out, n);
    out += ' ';
    appendNumber(out, m);
    out += ' ';
    appendNumber(out, k);
    out += '\n';
    appendLine(out, a);
    appendLine(out, b);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) return 1;
    std::fprintf(stderr, "floor-cpu %.6f\n", processSeconds() - start);
    return 0;
}

// sol_a_hash's and sol_a_hash2's reading.
int readA(bool unsynchronised) {
    if (unsynchronised) {
        std::ios::sync_with_stdio(false);
        std::cin.tie(nullptr);
        std::cout.tie(nullptr);
    }
    int n, m, k;
    std::cin >> n >> m >> k;
    std::vector<int> a(m), b(n);
    for (int& value : a) std::cin >> value;
    for (int& value : b) std::cin >> value;
    long long sum = k;
    for (int value : a) sum += value;
    for (int value : b) sum += value;
    std::cout << "checksum " << sum << "\n";
    return 0;
}

// sol_b's reading.
std::vector<int> readValues(int count) {
    std::vector<int> values(count);
    for (int& value : values) std::cin >> value;
    return values;
}

int readB() {
    int n, m;
    std::cin >> n >> m;
    const std::vector<int> A = readValues(n);
    const std::vector<int> B = readValues(m);
    long long sum = 0;
    for (int value : A) sum += value;
    for (int value : B) sum += value;
    std::cout << "checksum " << sum << "\n";
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string side = argc > 1 ? argv[1] : "";
    if (side == "print-a" && argc == 3) return printA(argv[2]);
    if (side == "read-a" && argc == 3) return readA(std::string(argv[2]) == "unsync");
    if (side == "read-b" && argc == 2) return readB();
    std::fprintf(stderr, "usage: bench_floor print-a TEST | read-a unsync|sync | read-b\n");
    return 2;
}
