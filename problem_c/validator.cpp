// Validator of Problem C: the exact form gen_c writes and the limits the four
// solutions rely on.
//
//   line 1: a b v, separated by single spaces
//   line 2: the command string s
//   each line ends with LF; nothing follows the second line.
//
// Limits: 0 <= a, b <= 10^12, 0 <= v <= 10^6, 1 <= |s| <= 10^6, s over R, L, U, D.
//
// Why every intermediate value of the solutions fits in signed 64 bits
// (|x| < 9.22e18). Let S = |s|; a run moves by at most S cells, so
// |WX| + |WY| <= S, and a + b <= 2e12.
// - sol_c_scan tries r <= 1e6: r*|WX|, r*v and r*(S + 1) stay below 1.1e12.
// - sol_c_formula: P = sx*a + sy*b has |P| <= 2e12 and Q = tx*dA + ty*dB + tz*v
//   has |Q| <= 2S + v <= 3e6, so the sign test P*Q stays below 6e18. Its
//   candidates are r = |P| (when Q = 0) or a quotient rounded up, so r <= 2e12.
//   Then r*(S + 1) <= 2.000002e18, |a + r*dA| + |b + r*dB| <= 2e12 + r*S
//   <= 2.000002e18, r*v <= 2e18, and cost(r) <= 4.000004e18.
// - sol_c_random evaluates r <= 4e9 + 1e7 < 4.01e9: r*|DX|, r*|DY|, r*v and
//   r*(S + 1) stay below 4.02e15, F(r) below 1.7e16.
// - sol_c_grid reads 32-bit ints and handles only a, b <= 148: larger targets
//   are outside its range by design.
// The best run count can still exceed 4.01e9: with s = R and v = 2 it is about
// a / 3, above 4.01e9 once a > 1.203e10.
#include "vardex.h"

const long long MAX_TARGET = 1000000000000LL;
const int MAX_V = 1000000;

int main(int argc, char* argv[]) {
    registerValidation(argc, argv);
    inf.readLong(0, MAX_TARGET, "a");
    inf.readSpace();
    inf.readLong(0, MAX_TARGET, "b");
    inf.readSpace();
    inf.readInt(0, MAX_V, "v");
    inf.readEoln();
    inf.readWord("[RLUD]{1,1000000}", "s");
    inf.readEoln();
    inf.readEof();
    return 0;
}
