// The common frame of the fuzz clients (fuzz_*.cpp): each is an ordinary vardex
// program that takes one input file (argv[1]), lays out the files and the
// command line that input describes, registers through the real entry point and
// runs until the framework ends it.
//
// Built normally, a client simply runs (the test suite replays the kept inputs
// this way). Built for fuzzing (VARDEX_FUZZ_FORK, see tests/fuzz/fuzz.sh), the
// client first forks: the child goes on as the real program in a fresh folder,
// with its standard error captured; the parent waits for it and judges the run
// the way a judging system would see it. A child killed by a signal (a crash, a
// sanitizer abort) is passed on as that signal; a run that ended with an exit
// code or a report the framework never gives (fuzz_verdict.h) makes the parent
// abort with the reason. Either is a crash for the fuzzer; every sound run exits
// with the child's own exit code.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_verdict.h"

#ifdef VARDEX_FUZZ_FORK
#include <csignal>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The whole input file named by argv[1].
inline std::string fuzzReadInput(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <input-file>\n", argv[0]);
        std::exit(64);
    }
    std::string data;
    if (std::FILE* file = std::fopen(argv[1], "rb")) {
        char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, n);
        std::fclose(file);
    } else {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        std::exit(64);
    }
    return data;
}

// The pieces of text between NUL bytes (one piece when there is none).
inline std::vector<std::string> fuzzSplitAtNul(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\0', start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

// Writes a file of the run's folder.
inline void fuzzWriteFile(const std::string& name, const std::string& content) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr || std::fwrite(content.data(), 1, content.size(), file) != content.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        std::abort();
    }
}

// Reads the parameters of a script: one byte at a time, 0 once it runs out.
class FuzzScript {
public:
    explicit FuzzScript(std::string text) : bytes(std::move(text)) {}
    bool done() const { return at >= bytes.size(); }
    unsigned byte() { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : 0u; }
    // An entry of a table, chosen by the next byte.
    template <typename T, std::size_t N>
    const T& pick(const T (&table)[N]) {
        return table[byte() % N];
    }

private:
    std::string bytes;
    std::size_t at = 0;
};

#ifdef VARDEX_FUZZ_FORK

// The name the run's result file has, when a client writes one.
inline const char* const fuzzResultFileName = "result.txt";

inline std::string fuzzReadAll(int fd) {
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0)
            text.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return text;
    }
}

// See the top of this file. Returns only in the child.
inline void fuzzIsolate(const FuzzReportRules& rules) {
    const char* tmp = std::getenv("VARDEX_FUZZ_TMP");
    std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/vardex-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    int errPipe[2];
    if (pipe(errPipe) != 0) std::abort();
    std::fflush(nullptr);

    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
        // The fuzzer kills the parent on a time-out; the child must not outlive it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(errPipe[1], 2);
        close(errPipe[0]);
        close(errPipe[1]);
        if (chdir(folder.c_str()) != 0) std::abort();
        return;
    }

    close(errPipe[1]);
    const std::string err = fuzzReadAll(errPipe[0]);
    close(errPipe[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) std::abort();

    std::string resultFile;
    const std::string resultPath = folder + "/" + fuzzResultFileName;
    const bool hasResultFile = access(resultPath.c_str(), F_OK) == 0;
    if (hasResultFile) {
        if (std::FILE* file = std::fopen(resultPath.c_str(), "rb")) {
            char chunk[65536];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) resultFile.append(chunk, n);
            std::fclose(file);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    if (WIFSIGNALED(status)) {
        std::fwrite(err.data(), 1, err.size(), stderr);
        std::fflush(stderr);
        const int signal = WTERMSIG(status);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        std::abort();
    }
    const int exitCode = WEXITSTATUS(status);
    const std::string finding = fuzzFinding(rules, exitCode, err, hasResultFile ? &resultFile : nullptr);
    if (!finding.empty()) {
        std::fprintf(stderr, "fuzz finding: %s\n--- standard error of the run:\n", finding.c_str());
        std::fwrite(err.data(), 1, err.size(), stderr);
        std::fflush(stderr);
        std::abort();
    }
    _exit(exitCode);
}

#else

inline void fuzzIsolate(const FuzzReportRules&) {}

#endif
