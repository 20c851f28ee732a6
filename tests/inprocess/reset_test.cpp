// The in-process mode itself: what a run's end leaves, and vardexReset putting
// every global back.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>

#include "child.h"
#include "fuzz_harness.h"

namespace {

namespace fs = std::filesystem;

std::vector<char*> argumentsOf(std::vector<std::string>& words) {
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    return arguments;
}

// A checker that changes every global it can reach, then gives its verdict
// with the result file named by the input ("" for none).
int busyChecker(const std::string& resultFile) {
    for (const char* name : {"in.txt", "out.txt", "ans.txt"}) fuzzWriteFile(name, "5\n");
    std::vector<std::string> words = {"checker", "in.txt", "out.txt", "ans.txt"};
    if (!resultFile.empty()) words.insert(words.end(), {resultFile, "-appes"});
    std::vector<char*> arguments = argumentsOf(words);
    registerVardexCmd(static_cast<int>(words.size()), arguments.data());
    setName("busy %d", 1);
    setTestCase(4);
    rnd.next(100);
    ouf.maxMessageLength = 10;
    ouf.readInt();
    quitp(0.5, "half");
}

// A validator that records bounds and features, writes its log and ends
// without readEof: the exit-time guard fails it at the run's end.
int validatorWithoutEof(const std::string&) {
    fuzzWriteFile("stdin.txt", "7\n");
    std::FILE* input = std::freopen("stdin.txt", "rb", stdin);
    if (input == nullptr) std::abort();
    std::vector<std::string> words = {"validator", "--testOverviewLogFileName", "log.txt", "--group", "g"};
    std::vector<char*> arguments = argumentsOf(words);
    registerValidation(static_cast<int>(words.size()), arguments.data());
    addFeature("f");
    feature("f");
    inf.readInt(1, 7, "n");
    return 0;
}

// A generator that reads an option, redirects standard output with startTest
// and returns a code beyond eight bits.
int generatorReturning263(const std::string&) {
    std::vector<std::string> words = {"gen", "-n", "5"};
    std::vector<char*> arguments = argumentsOf(words);
    registerGen(static_cast<int>(words.size()), arguments.data(), 1);
    std::printf("before\n");
    startTest(1);
    std::printf("n=%d\n", opt<int>("n"));
    return 263;
}

int throwsItsOwn(const std::string&) { throw std::runtime_error("the program's own"); }

bool sameRun(const FuzzRun& a, const FuzzRun& b) {
    return a.exitCode == b.exitCode && a.err == b.err && a.out == b.out && a.hasResultFile == b.hasResultFile &&
           a.resultFile == b.resultFile;
}

TEST(InProcessReset, EveryGlobalIsBackToItsStateBeforeRegistration) {
    const random_t fresh;
    const FuzzRun run = fuzzRunInProcess(busyChecker, "result.txt");
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.err, "\nSee file to check exit message\n");
    EXPECT_EQ(run.resultFile,
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"points\" points = \"0.50\">"
              "message length exceeds 10, the message is truncated: 0.50 half (test case 4)</result>\n");

    EXPECT_EQ(vardexMode, _unknown);
    EXPECT_EQ(resultName, "");
    EXPECT_FALSE(appesMode);
    EXPECT_EQ(checkerName, "untitled checker");
    EXPECT_EQ(__vardex_points, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(__vardex_hasTestCase);
    EXPECT_EQ(__vardex_testCase, -1);
    EXPECT_EQ(__vardex_format_buffer_usage_count, 0);
    EXPECT_FALSE(vardex::detail::state.terminating);
    EXPECT_EQ(rnd.seed, fresh.seed);
    EXPECT_EQ(random_t::version, -1);
    EXPECT_TRUE(VardexFinalizeGuard::alive);
    EXPECT_EQ(vardexFinalizeGuard.quitCalls, 0);
    EXPECT_EQ(vardexFinalizeGuard.readEofCalls, 0);
    for (InStream* stream : {&inf, &ouf, &ans}) {
        EXPECT_EQ(stream->reader, nullptr);
        EXPECT_FALSE(stream->opened);
        EXPECT_EQ(stream->name, "");
        EXPECT_EQ(stream->mode, _input);
        EXPECT_EQ(stream->lastLine, -1);
        EXPECT_EQ(stream->maxMessageLength, 32000u);
    }
    EXPECT_FALSE(tout.is_open());
    EXPECT_EQ(tout.fileName, "");

    // The same run again reports the same: nothing of the first one is left.
    EXPECT_TRUE(sameRun(fuzzRunInProcess(busyChecker, "result.txt"), run));
}

TEST(InProcessReset, TheExitTimeGuardEndsEachRun) {
    const FuzzRun first = fuzzRunInProcess(validatorWithoutEof, "");
    EXPECT_EQ(first.exitCode, 3);
    EXPECT_EQ(first.err, "FAIL Validator must end with readEof call.\n");
    EXPECT_TRUE(validator.boundsHitByName.empty());
    EXPECT_TRUE(validator.features.empty());
    EXPECT_EQ(validator.testOverviewLogFileName, "");
    // A feature kept from the first run would be registered twice in the second.
    EXPECT_TRUE(sameRun(fuzzRunInProcess(validatorWithoutEof, ""), first));
}

// Not through fuzzRunInProcess, which captures standard output as a stream of
// its own: startTest must redirect the real one.
TEST(InProcessReset, ExitCodesAreWhatAParentReadsAndStandardOutputComesBack) {
    const fs::path home = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / ("vardex-reset-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    struct stat before {};
    ASSERT_EQ(fstat(1, &before), 0);

    EXPECT_EQ(vardexRunInProcess([] { return generatorReturning263(""); }), 7);   // 263 in eight bits
    vardexReset();
    struct stat after {};
    ASSERT_EQ(fstat(1, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(readFile((folder / "1").string()), "n=5\n");
    EXPECT_TRUE(__vardex_opts.empty());
    EXPECT_TRUE(__vardex_argv.empty());

    EXPECT_THROW(vardexRunInProcess([] { return throwsItsOwn(""); }), std::runtime_error);
    vardexReset();
    fs::current_path(home);
    fs::remove_all(folder);
}

}  // namespace
