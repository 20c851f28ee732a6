// Number readers take most tokens straight from the block of a file source
// (an integer or a real of the common shapes from a window of 16 bytes, blanks
// skipped by a branch, the token copied without a loop) and fall back to the
// general path for the rest. Long streams of generated tokens, crossing many
// block ends, are read both ways (scan_paths_client) on both file sources,
// lenient and strict, with the default token limit and with a small one: the
// values, tokenBuffer and line numbers must agree, the reals with the
// formatted scan to the last bit, and no token the general path refuses may
// be taken by the block scan.
#include <gtest/gtest.h>

#include "child.h"

namespace {

struct ScanCase {
    std::string kind, source, mode, limit;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.kind << " " << c.source << " " << c.mode << " " << c.limit;
}

class ScanPaths : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanPaths, BlockScanAgreesWithTheGeneralPath) {
    const ScanCase& c = GetParam();
    const long long tokens = 300000;
    ChildRun run;
    run.args = {c.kind, c.source, c.mode, "20261215", std::to_string(tokens), c.limit};
    ChildResult r = runChild(clientPath("scan_paths_client"), run);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    long long count = 0, valid = 0, fast = 0, mismatches = -1;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "tokens %lld valid %lld fast %lld mismatches %lld", &count, &valid, &fast,
                          &mismatches),
              4)
        << r.out;
    EXPECT_EQ(mismatches, 0) << r.out;
    // The mix exercises both paths and refusals.
    EXPECT_GT(valid, tokens / 4);
    EXPECT_LT(valid, tokens - tokens / 20);
    EXPECT_GT(fast, valid / 2);
    EXPECT_LT(fast, valid);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ScanPaths,
    ::testing::Values(ScanCase{"int", "file", "lenient", "33554432"}, ScanCase{"int", "stdin", "strict", "33554432"},
                      ScanCase{"int", "file", "strict", "8"}, ScanCase{"long", "file", "lenient", "33554432"},
                      ScanCase{"long", "stdin", "lenient", "33554432"},
                      ScanCase{"unsigned", "stdin", "strict", "33554432"},
                      ScanCase{"real", "file", "lenient", "33554432"}, ScanCase{"real", "stdin", "lenient", "33554432"},
                      ScanCase{"real", "file", "strict", "33554432"}, ScanCase{"real", "stdin", "strict", "10"}),
    [](const ::testing::TestParamInfo<ScanCase>& info) {
        return info.param.kind + "_" + info.param.source + "_" + info.param.mode + "_" + info.param.limit;
    });

}  // namespace
