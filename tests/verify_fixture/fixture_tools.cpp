// Generator, validator and checker of the fixture problem, one program chosen
// by FIXTURE_TOOL. A test is "a b\n" with 0 <= a, b <= 100.
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int generate(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fixture_gen a b\n");
        return 3;
    }
    std::printf("%s %s\n", argv[1], argv[2]);
    return 0;
}

static int validate() {
    int a = 0, b = 0;
    char end = 0;
    if (std::scanf("%d %d%c", &a, &b, &end) != 3 || end != '\n') {
        std::fprintf(stderr, "FAIL expected 'a b' and a line feed\n");
        return 3;
    }
    if (a < 0 || a > 100 || b < 0 || b > 100) {
        std::fprintf(stderr, "FAIL a = %d, b = %d: both must lie in 0..100\n", a, b);
        return 3;
    }
    return 0;
}

// Exit codes as a checker's: 0 accepted, 1 wrong answer, 2 wrong output
// format, 3 failure (the reference answer is not a + b).
static int check(int argc, char** argv) {
    if (argc != 4) return 3;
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
    return check(argc, argv);
}
