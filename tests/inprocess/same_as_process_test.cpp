// Runs the fuzz clients (a checker and interactor, a validator, two generators)
// in-process on 1000 changing inputs each, and every input again as a child
// process of the ordinary build: the exit code, standard error, standard output
// and result file must be identical, and the runs must leave nothing behind
// (no descriptor here; no leak, under the sanitizer build's leak checker).
// Under AddressSanitizer, whose start-up makes each child slow, every input
// still runs in-process and every fourth is compared with its process.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <random>

#include "child.h"
#include "fuzz_harness.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARDEX_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARDEX_TEST_LEAK_CHECK 1
#endif
#endif
#ifdef VARDEX_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
constexpr std::size_t comparedWithProcessEvery = 4;
#else
constexpr std::size_t comparedWithProcessEvery = 1;
#endif

int fuzzChecker(const std::string& data);
int fuzzValidator(const std::string& data);
int fuzzOptions(const std::string& data);
int fuzzPattern(const std::string& data);

namespace {

namespace fs = std::filesystem;

struct Client {
    std::string target;
    int (*body)(const std::string&);
};

void PrintTo(const Client& client, std::ostream* os) { *os << client.target; }

// The seeds and kept inputs of a target.
std::vector<std::string> keptInputs(const std::string& target) {
    std::vector<std::string> inputs;
    for (const char* kind : {"seeds", "corpus-regressions"}) {
        const fs::path folder = fs::path(sourcePath("tests/fuzz")) / kind / target;
        if (!fs::is_directory(folder)) continue;
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) inputs.push_back(readFile(file));
    }
    return inputs;
}

// count inputs: the kept ones, then mutations of them (bytes flipped, set to
// a byte the scripts care about, inserted or erased), the same on every run.
std::vector<std::string> changingInputs(const std::string& target, std::size_t count) {
    const std::vector<std::string> kept = keptInputs(target);
    std::vector<std::string> inputs(kept.begin(), kept.end());
    std::mt19937 random(20261215);
    const char interesting[] = {'\0', '\n', '\r', ' ', '-', '0', '9', 'e', '.', '\xff', '\x80', '\x7f'};
    while (inputs.size() < count) {
        std::string input = kept[random() % kept.size()];
        const unsigned mutations = 1 + random() % 4;
        for (unsigned i = 0; i < mutations; i++) {
            const std::size_t at = input.empty() ? 0 : random() % input.size();
            switch (random() % 5) {
                case 0:
                    if (!input.empty()) input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
                    break;
                case 1:
                    if (!input.empty()) input[at] = interesting[random() % sizeof interesting];
                    break;
                case 2: input.insert(input.begin() + at, interesting[random() % sizeof interesting]); break;
                case 3:
                    if (!input.empty()) input.erase(at, 1);
                    break;
                default:
                    if (!input.empty()) input[at] = static_cast<char>(random());
            }
        }
        inputs.push_back(input);
    }
    return inputs;
}

int openDescriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr) count++;
        closedir(folder);
    }
    return count;
}

class SameAsProcess : public ::testing::TestWithParam<Client> {};

TEST_P(SameAsProcess, ThousandRunsReportAsTheirProcesses) {
    const Client& client = GetParam();
    const std::vector<std::string> inputs = changingInputs(client.target, 1000);
    const std::string inputFile = fs::temp_directory_path() / ("vardex-inprocess-" + client.target + "-" +
                                                                std::to_string(getpid()));
    fuzzRunInProcess(client.body, inputs[0]);   // the harness opens /dev/null once, on its first run
    const int descriptorsBefore = openDescriptors();
    int differences = 0;
    std::map<int, int> exitCodes;

    for (std::size_t i = 0; i < inputs.size() && differences < 5; i++) {
        const FuzzRun inProcess = fuzzRunInProcess(client.body, inputs[i]);
        exitCodes[inProcess.exitCode]++;
        if (i % comparedWithProcessEvery != 0) continue;

        writeFile(inputFile, inputs[i]);
        ChildRun spec;
        spec.args = {inputFile};
        spec.timeoutSeconds = 60;
        const ChildResult child = runChild(clientPath("fuzz_" + client.target), spec);
        const std::string childResult = child.file(fuzzResultFileName);
        const bool same = inProcess.exitCode == child.exitCode && inProcess.err == child.err &&
                          inProcess.out == child.out && inProcess.hasResultFile == child.hasFile(fuzzResultFileName) &&
                          inProcess.resultFile == childResult;
        if (!same) {
            differences++;
            ADD_FAILURE() << "input " << i << " (" << ::testing::PrintToString(inputs[i]) << ")\n"
                          << "in-process: exit " << inProcess.exitCode << ", standard error:\n" << inProcess.err
                          << "\nresult file: " << inProcess.resultFile << "\nprocess: exit " << child.exitCode
                          << ", standard error:\n" << child.err << "\nresult file: " << childResult
                          << "\nstandard output the same: " << (inProcess.out == child.out);
        }
    }
    fs::remove(inputFile);

    // The inputs reach more than one ending (they are not all refused the same way).
    EXPECT_GE(exitCodes.size(), 2u);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
#ifdef VARDEX_TEST_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the in-process runs leaked (report above)";
#endif
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SameAsProcess,
                         ::testing::Values(Client{"checker", fuzzChecker}, Client{"validator", fuzzValidator},
                                           Client{"options", fuzzOptions}, Client{"pattern", fuzzPattern}),
                         [](const ::testing::TestParamInfo<Client>& info) { return info.param.target; });

}  // namespace
