// Real numbers are converted by a fast path for their common shapes and by the
// formatted scan for every other text. The two must agree on every text: the
// same texts accepted and refused, and the same value to the last bit and the
// sign of a zero. The client prints both paths' results exactly (hexadecimal
// floating point); the messages built from them are covered by numbers_test.
#include <gtest/gtest.h>

#include "child.h"

namespace {

struct RealCase {
    std::string text;
    std::string value;   // "%a" of the value read, or "refused"
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    return result;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; start <= line.size(); start = end + 1) {
        end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        result.push_back(line.substr(start, end - start));
    }
    return result;
}

const std::string zeros383 = std::string(383, '0');

// Edge texts and the value the formatted scan gives them (round to nearest,
// ties to even; overflow to infinity and underflow to zero as scanned).
const std::vector<RealCase> edgeTexts = {
    {"1", "0x1p+0"},
    {"-0", "-0x0p+0"},
    {"+1", "0x1p+0"},
    {"+.5", "0x1p-1"},
    {".5", "0x1p-1"},
    {"5.", "0x1.4p+2"},
    {"-.5e1", "-0x1.4p+2"},
    {"5.e0", "0x1.4p+2"},
    {"1E+05", "0x1.86ap+16"},
    {"00012.5000", "0x1.9p+3"},
    {"1e0000000000000000000005", "0x1.86ap+16"},
    {"0.1", "0x1.999999999999ap-4"},
    {"1e22", "0x1.0f0cf064dd592p+73"},
    {"1e23", "0x1.52d02c7e14af6p+76"},
    {"9007199254740993", "0x1p+53"},   // halfway between 2^53 and 2^53 + 2: to even
    // Short decimals divided exactly: their digits a whole number up to 2^53,
    // at most 19 of them; past either the library's conversion.
    {"9007199254740992", "0x1p+53"},
    {"-900719925474099.2", "-0x1.999999999999ap+49"},
    {"900719925474099.3", "0x1.999999999999ap+49"},          // 2^53 + 1 in digits
    {"0.3", "0x1.3333333333333p-2"},
    {"-0.000", "-0x0p+0"},
    {"+7.", "0x1.cp+2"},
    {"123456789012345.678", "0x1.c12218377de6bp+46"},
    {"0.0000000000000000001", "0x1.d83c94fb6d2acp-64"},       // 19 digits
    {"0.00000000000000000001", "0x1.79ca10c924223p-67"},      // 20 digits
    {"0.1234567890123456789", "0x1.f9add3746f65fp-4"},
    {"1234567890123456789", "0x1.12210f47de981p+60"},
    {"4503599627370495.5", "0x1.fffffffffffffp+51"},
    {"4503599627370496.5", "0x1p+52"},                       // halfway: to even
    {"9007199254740993" + zeros383 + "1e-384", "0x1.0000000000001p+53"},   // 400 digits, just above halfway
    {"9007199254740993" + zeros383 + "0e-384", "0x1p+53"},                 // 400 digits, exactly halfway
    {"1" + std::string(399, '0'), "inf"},                                   // 400 digits, beyond double
    {"0." + std::string(397, '0') + "1", "0x0p+0"},
    {"1.7976931348623157e308", "0x1.fffffffffffffp+1023"},
    {"1.7976931348623158e308", "0x1.fffffffffffffp+1023"},   // below halfway to 2^1024
    {"1.7976931348623159e308", "inf"},
    {"1e999", "inf"},
    {"-1e999", "-inf"},
    {"1e99999999999999999999", "inf"},
    {"2.2250738585072014e-308", "0x1p-1022"},                  // smallest normal
    {"2.2250738585072011e-308", "0x0.fffffffffffffp-1022"},    // largest denormal
    {"4.9e-324", "0x0.0000000000001p-1022"},                   // smallest denormal
    {"2.4703282292062328e-324", "0x0.0000000000001p-1022"},    // just above half of it
    {"2.4703282292062327e-324", "0x0p+0"},                     // just below half of it
    {"1e-400", "0x0p+0"},
    {"-1e-400", "-0x0p+0"},
    {"1e", "refused"},
    {"1e+", "refused"},
    {"1.2.3", "refused"},
    {"1e5e5", "refused"},
    {"1-2", "refused"},
    {"--1", "refused"},
    {"+-1", "refused"},
    {"1e+-5", "refused"},
    {".", "refused"},
    {"-", "refused"},
    {"e5", "refused"},
    {".e5", "refused"},
    {"0x1", "refused"},
    {"0x1p3", "refused"},
    {"inf", "refused"},
    {"-inf", "refused"},
    {"nan", "refused"},
    {"1,5", "refused"},
    {"", "refused"},
};

TEST(RealPaths, EdgeTextsGiveTheSameResultOnBothPaths) {
    ChildRun run;
    run.args = {"table"};
    for (const RealCase& c : edgeTexts) run.input += c.text + "\n";
    ChildResult r = runChild(clientPath("reals_client"), run);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> results = lines(r.out);
    ASSERT_EQ(results.size(), edgeTexts.size());
    for (std::size_t i = 0; i < edgeTexts.size(); i++) {
        SCOPED_TRACE(edgeTexts[i].text.substr(0, 60));
        const std::vector<std::string> f = fields(results[i]);
        ASSERT_EQ(f.size(), 4u) << results[i];
        EXPECT_EQ(f[0], edgeTexts[i].value) << "fast path";
        EXPECT_EQ(f[1], edgeTexts[i].value) << "formatted scan";
        EXPECT_EQ(f[2], f[3]) << "conversion step of the strict reader";
    }
}

// 10^6 random texts: printed doubles of every magnitude, exact and near
// midpoints between neighbouring doubles (up to 800 digits), denormals, texts
// assembled from a sign, digits, a point and an exponent near the limits,
// decimals whose digits lie near 2^53 (the edge of the exact division), and
// short junk over the characters a real may hold. Both paths must agree on
// every one, and the mix must really exercise both the fast path and refusals.
TEST(RealPaths, AgreeOnAMillionRandomTexts) {
    ChildRun run;
    run.args = {"random", "1000000"};
    run.timeoutSeconds = 600;
    ChildResult r = runChild(clientPath("reals_client"), run);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    long long texts = 0, accepted = 0, fast = 0, mismatches = -1;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "texts %lld accepted %lld fast %lld mismatches %lld", &texts, &accepted,
                          &fast, &mismatches),
              4)
        << r.out;
    EXPECT_EQ(texts, 1000000);
    EXPECT_EQ(mismatches, 0) << r.out;
    EXPECT_GT(fast, texts / 2);
    EXPECT_GT(accepted - fast, texts / 100);   // accepted by the scan alone: overflow, underflow
    EXPECT_GT(texts - accepted, texts / 20);   // refused
}

}  // namespace
