// gen_c: one Problem C test, "a b v" on the first line and the command string
// s on the second. Every random decision comes from rnd, seeded from the
// command line, so a command line names its test.
//
// Options:
//   -n N        upper bound of the target coordinates a and b (required)
//   -v V        upper bound of v (default 10)
//   -len S      upper bound of |s| (default 5)
//   -letters X  the letters s is drawn from (default RLUD)
//   -r R        plant the target so that the cheapest number of runs is exactly
//               R (then -n is not used; see plantTarget)
//   -b B        test number: changes only the seed
#include "vardex.h"

struct Test {
    long long a = 0, b = 0, v = 0;
    std::string s;
};

long long between(long long from, long long to) { return from + rnd.next(to - from + 1); }

std::string drawCommands(int maxLength, const std::string& letters) {
    std::string s(static_cast<std::size_t>(between(1, maxLength)), ' ');
    for (char& c : s) c = letters[static_cast<std::size_t>(rnd.next(static_cast<int>(letters.size())))];
    return s;
}

// Mirrors s so that its net displacement (WX, WY) has no negative component.
void mirrorToPositive(std::string& s) {
    long long wx = 0, wy = 0;
    for (char c : s) {
        wx += (c == 'R') - (c == 'L');
        wy += (c == 'U') - (c == 'D');
    }
    for (char& c : s) {
        if (wx < 0 && (c == 'R' || c == 'L')) c = c == 'R' ? 'L' : 'R';
        if (wy < 0 && (c == 'U' || c == 'D')) c = c == 'U' ? 'D' : 'U';
    }
}

// With W = WX + WY and v > |s| + 1 - W, a = R*WX + x and b = R*WY + (R*v - x)
// for some 0 <= x <= R*v, the cost of r <= R runs is r*(|s| + 1) + (R - r)*(W + v),
// falling down to R*(|s| + 1) at r = R, and every r > R costs more than
// R*(|s| + 1) in runs alone: R is the one cheapest number of runs.
Test plantTarget(long long runs, int maxV, int maxLength, const std::string& letters) {
    Test t;
    t.s = drawCommands(maxLength, letters);
    mirrorToPositive(t.s);
    long long wx = 0, wy = 0;
    for (char c : t.s) {
        wx += (c == 'R') - (c == 'L');
        wy += (c == 'U') - (c == 'D');
    }
    const long long length = static_cast<long long>(t.s.size());
    t.v = std::max(between(0, maxV), length + 2 - wx - wy);
    const long long free = between(0, runs * t.v);
    t.a = runs * wx + free;
    t.b = runs * wy + (runs * t.v - free);
    return t;
}

Test randomTarget(long long maxTarget, int maxV, int maxLength, const std::string& letters) {
    Test t;
    t.a = between(0, maxTarget);
    t.b = between(0, maxTarget);
    t.v = between(0, maxV);
    t.s = drawCommands(maxLength, letters);
    return t;
}

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    if (has_opt("b")) opt<int>("b");
    const int maxV = has_opt("v") ? opt<int>("v") : 10;
    const int maxLength = has_opt("len") ? opt<int>("len") : 5;
    const std::string letters = has_opt("letters") ? opt<std::string>("letters") : "RLUD";
    if (maxV < 0 || maxLength < 1 || letters.empty())
        __vardex_fail("gen_c: expected -v >= 0, -len >= 1 and a non-empty -letters");

    Test t;
    if (has_opt("r")) {
        const long long runs = opt<long long>("r");
        if (runs < 0) __vardex_fail("gen_c: expected -r >= 0");
        t = plantTarget(runs, maxV, maxLength, letters);
    } else {
        const long long maxTarget = opt<long long>("n");
        if (maxTarget < 0) __vardex_fail("gen_c: expected -n >= 0");
        t = randomTarget(maxTarget, maxV, maxLength, letters);
    }
    std::printf("%lld %lld %lld\n%s\n", t.a, t.b, t.v, t.s.c_str());
    return 0;
}
