// Generator, validator and checker of the fixture problem, one program chosen
// by FIXTURE_TOOL. A test is "a b\n" with 0 <= a, b <= 100.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

static int generate(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fixture_gen a b\n");
        return 3;
    }
    std::printf("%s %s\n", argv[1], argv[2]);
    return 0;
}

// Not reproducible: the second number comes from the process id.
static int generateFromPid(int argc, char** argv) {
    if (argc != 2) return 3;
    std::printf("%s %d\n", argv[1], static_cast<int>(getpid() % 100));
    return 0;
}

// Weak: reads the two numbers and their range, nothing about the layout
// (leading zeros, a line end missing or doubled pass).
static int validateWeakly() {
    int a = 0, b = 0;
    if (std::scanf("%d %d", &a, &b) != 2 || a < 0 || a > 100 || b < 0 || b > 100) {
        std::fprintf(stderr, "FAIL expected 'a b' within 0..100\n");
        return 3;
    }
    return 0;
}

// Strict: "a b\n" exactly: digits without leading zeros, one space, one line
// feed, nothing after.
static bool number(const char*& at, int& value) {
    if (*at < '0' || *at > '9' || (at[0] == '0' && at[1] >= '0' && at[1] <= '9')) return false;
    value = 0;
    for (int digits = 0; *at >= '0' && *at <= '9'; at++, digits++) {
        if (digits == 4) return false;
        value = value * 10 + (*at - '0');
    }
    return true;
}

static char lastInput[64];   // the input validate() read

static int validate() {
    char* text = lastInput;
    const std::size_t size = std::fread(text, 1, sizeof lastInput - 1, stdin);
    const char* at = text;
    int a = 0, b = 0;
    const bool ok = number(at, a) && *at++ == ' ' && number(at, b) && *at++ == '\n' &&
                    static_cast<std::size_t>(at - text) == size;
    if (!ok) {
        std::fprintf(stderr, "FAIL expected 'a b' and a line feed\n");
        return 3;
    }
    if (a < 0 || a > 100 || b < 0 || b > 100) {
        std::fprintf(stderr, "FAIL a = %d, b = %d: both must lie in 0..100\n", a, b);
        return 3;
    }
    return 0;
}

// Strict, and given its context as a validator of other tools is: accepts
// exactly "--testset tests [--group G] --testOverviewLogFileName LOG"; in the
// group "small" both numbers are at most 10.
static int validateInContext(int argc, char** argv) {
    const char* group = nullptr;
    int at = 1;
    if (at + 1 < argc && !std::strcmp(argv[at], "--testset") && !std::strcmp(argv[at + 1], "tests")) at += 2;
    else {
        std::fprintf(stderr, "FAIL expected --testset tests first\n");
        return 3;
    }
    if (at + 1 < argc && !std::strcmp(argv[at], "--group")) {
        group = argv[at + 1];
        at += 2;
        if (!*group) {
            std::fprintf(stderr, "FAIL an empty group\n");
            return 3;
        }
    }
    if (at + 2 != argc || std::strcmp(argv[at], "--testOverviewLogFileName") != 0) {
        std::fprintf(stderr, "FAIL unexpected arguments\n");
        return 3;
    }
    const int verdict = validate();
    if (verdict != 0 || !group || std::strcmp(group, "small") != 0) return verdict;
    int a = 0, b = 0;
    if (std::sscanf(lastInput, "%d %d", &a, &b) != 2 || a > 10 || b > 10) {
        std::fprintf(stderr, "FAIL a = %d, b = %d: at most 10 in the group small\n", a, b);
        return 3;
    }
    return 0;
}

// Exit codes as a checker's: 0 accepted, 1 wrong answer, 2 wrong output
// format, 3 failure (the reference answer is not a + b).
static int check(int argc, char** argv) {
    // A report file (and -appes) may follow; this checker answers on the console only.
    if (argc < 4 || argc > 6) return 3;
    FILE* in = std::fopen(argv[1], "r");
    FILE* out = std::fopen(argv[2], "r");
    FILE* ans = std::fopen(argv[3], "r");
    long long a = 0, b = 0, expected = 0, found = 0;
    if (!in || !out || !ans || std::fscanf(in, "%lld %lld", &a, &b) != 2) return 3;
    if (std::fscanf(ans, "%lld", &expected) != 1 || expected != a + b) {
        std::fprintf(stderr, "FAIL the reference answer is not %lld\n", a + b);
        return 3;
    }
    if (std::fscanf(out, "%lld", &found) != 1) {
        std::fprintf(stderr, "wrong output format a number expected\n");
        return 2;
    }
    if (found != expected) {
        std::fprintf(stderr, "wrong answer expected %lld, found %lld\n", expected, found);
        return 1;
    }
    std::fprintf(stderr, "ok %lld\n", found);
    return 0;
}

int main(int argc, char** argv) {
    const char* tool = FIXTURE_TOOL;
    if (!std::strcmp(tool, "gen")) return generate(argc, argv);
    if (!std::strcmp(tool, "val")) return validate();
    if (!std::strcmp(tool, "genpid")) return generateFromPid(argc, argv);
    if (!std::strcmp(tool, "weak")) return validateWeakly();
    if (!std::strcmp(tool, "valgroup")) return validateInContext(argc, argv);
    return check(argc, argv);
}
