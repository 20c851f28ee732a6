// Replays every input kept from fuzzing (tests/fuzz/corpus-regressions/<target>/)
// and every seed (tests/fuzz/seeds/<target>/) through the real fuzz client, as
// a process of the ordinary build: each run must end with a framework exit code
// and, when it reports, with exactly one report whose label fits the exit code. Under the
// sanitizer build this also replays them under AddressSanitizer,
// UndefinedBehaviorSanitizer and the leak checker.
#include <gtest/gtest.h>

#include <filesystem>

#include "../clients/fuzz_verdict.h"
#include "child.h"

namespace {

namespace fs = std::filesystem;

struct KeptInput {
    std::string target;   // checker, validator, options or pattern
    std::string kind;     // corpus-regressions or seeds
    std::string path;
};

void PrintTo(const KeptInput& input, std::ostream* os) { *os << input.kind << "/" << input.target << "/"
                                                             << fs::path(input.path).filename().string(); }

std::vector<KeptInput> keptInputs() {
    std::vector<KeptInput> inputs;
    for (const char* kind : {"corpus-regressions", "seeds"})
        for (const char* target : {"checker", "validator", "options", "pattern"}) {
            const fs::path folder = fs::path(sourcePath("tests/fuzz")) / kind / target;
            if (!fs::is_directory(folder)) continue;
            std::vector<std::string> files;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.is_regular_file()) files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            for (const std::string& file : files) inputs.push_back({target, kind, file});
        }
    return inputs;
}

class KeptFuzzInput : public ::testing::TestWithParam<KeptInput> {};

TEST_P(KeptFuzzInput, EndsWithAFrameworkVerdict) {
    const KeptInput& input = GetParam();
    ChildRun run;
    run.args = {input.path};
    run.timeoutSeconds = 60;
    ChildResult r = runChild(clientPath("fuzz_" + input.target), run);
    ASSERT_FALSE(r.timedOut);
    const std::string resultFile = r.file("result.txt");
    const std::string finding =
        fuzzFinding(fuzzRulesFor(input.target), r.exitCode, r.err, r.hasFile("result.txt") ? &resultFile : nullptr);
    EXPECT_EQ(finding, "") << "exit code " << r.exitCode << ", standard error:\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptFuzzInput, ::testing::ValuesIn(keptInputs()),
                         [](const ::testing::TestParamInfo<KeptInput>& info) {
                             std::string name = info.param.kind + "_" + info.param.target + "_" +
                                                fs::path(info.param.path).filename().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The judgement itself, on reports a run could leave.
TEST(FuzzFinding, TellsSoundRunsFromBrokenOnes) {
    const FuzzReportRules checker = fuzzRulesFor("checker");
    const FuzzReportRules validator = fuzzRulesFor("validator");
    const FuzzReportRules generator = fuzzRulesFor("options");
    const std::string result = "expected 6, found 7", empty;
    const struct {
        FuzzReportRules rules;
        int exitCode;
        std::string err;
        const std::string* resultFile;
        bool sound;
    } cases[] = {
        {checker, 0, "ok 1 values\n", nullptr, true},
        {checker, 1, "wrong answer x\n", nullptr, true},
        {checker, 2, "wrong output format x\n", nullptr, true},
        {checker, 3, "FAIL x\n", nullptr, true},
        {checker, 7, "points 0.5\n", nullptr, true},
        {checker, 1, "\nSee file to check exit message\n", &result, true},
        {checker, 1, "\nSee file to check exit message\n", nullptr, false},
        {checker, 3, "\nSee file to check exit message\n", &empty, false},
        // Points without a score, with an empty message: nothing to write.
        {checker, 7, "\nSee file to check exit message\n", &empty, true},
        {checker, 7, "\nSee file to check exit message\n", nullptr, true},
        {checker, 0, "", nullptr, false},
        {checker, 1, "FAIL x\n", nullptr, false},
        {checker, 4, "wrong output format x\n", nullptr, false},
        {checker, 134, "", nullptr, false},
        {checker, 3, "FAIL x\nFAIL y\n", nullptr, false},
        {checker, 3, "FAIL x", nullptr, false},
        {validator, 0, "", nullptr, true},
        {validator, 3, "", nullptr, false},
        {validator, 3, "FAIL x\nFAIL Validator::writeTestOverviewLog: can't test overview log to (m/l)\n", nullptr,
         true},
        {validator, 3, "FAIL x\nFAIL y\n", nullptr, false},
        {generator, 3, "FAIL Opts: unknown key 'a\nb'\n", nullptr, true},
        {generator, 1, "==1==ERROR: AddressSanitizer\n", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(fuzzFinding(c.rules, c.exitCode, c.err, c.resultFile).empty(), c.sound) << c.exitCode;
    }
}

}  // namespace
