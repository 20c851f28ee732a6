// The common frame of the fuzz clients (fuzz_*.cpp): each is the body of an
// ordinary vardex program, `int fuzz<Target>(const std::string& input)`, that
// lays out the files and the command line its input describes in the current
// folder, registers through the real entry point and runs until the framework
// ends it. FUZZ_ENTRY at the end of a client gives it one of three entries:
//
// - built normally, main reads the input from the file argv[1] and runs the
//   body once as a process (the test suite replays the kept inputs this way);
// - with VARDEX_INPROCESS and VARDEX_FUZZ_LIBFUZZER (tests/fuzz/fuzz.sh), the
//   fuzzer's entry runs the body in-process for each input (fuzzRunInProcess:
//   a fresh folder, standard input on /dev/null, standard output and error
//   captured) and judges the run the way a judging system would see it
//   (fuzz_verdict.h): an exit code or a report the framework never gives makes
//   it abort with the reason, a crash for the fuzzer;
// - with VARDEX_INPROCESS and VARDEX_FUZZ_NO_ENTRY, no entry: a test calls the
//   bodies of several clients through fuzzRunInProcess.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_verdict.h"
#include "vardex.h"

#ifdef VARDEX_INPROCESS
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#endif

// The whole content of a file; `exists` tells whether it could be opened.
inline std::string fuzzReadFile(const std::string& path, bool& exists) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    exists = file != nullptr;
    if (file == nullptr) return text;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    return text;
}

// The whole input file named by argv[1].
inline std::string fuzzReadInput(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <input-file>\n", argv[0]);
        std::exit(64);
    }
    bool exists = false;
    std::string data = fuzzReadFile(argv[1], exists);
    if (!exists) {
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

// The name the run's result file has, when a client writes one.
inline const char* const fuzzResultFileName = "result.txt";

#ifdef VARDEX_INPROCESS

// What one in-process run left behind.
struct FuzzRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool hasResultFile = false;
    std::string resultFile;
};

// A standard stream written to memory for the length of one run. The global
// FILE* is swapped, not the descriptor, so that what the sanitizers and the
// fuzzer write straight to descriptor 2 stays on the terminal.
class FuzzCapture {
public:
    explicit FuzzCapture(std::FILE*& stream) : target(stream), saved(stream) {
        std::fflush(saved);
        memory = open_memstream(&data, &size);
        if (memory == nullptr) std::abort();
        target = memory;
    }
    FuzzCapture(const FuzzCapture&) = delete;
    FuzzCapture& operator=(const FuzzCapture&) = delete;
    ~FuzzCapture() { release(); }

    // What was written; the stream is the harness's own again.
    std::string take() {
        release();
        return text;
    }

private:
    std::FILE*& target;
    std::FILE* saved;
    std::FILE* memory = nullptr;
    char* data = nullptr;
    std::size_t size = 0;
    std::string text;

    void release() {
        if (memory == nullptr) return;
        target = saved;
        std::fclose(memory);
        memory = nullptr;
        text.assign(data, size);
        std::free(data);
        data = nullptr;
    }
};

// The folder the runs' folders are made in: VARDEX_FUZZ_TMP, else a memory
// file system when there is one, else /tmp.
inline std::string fuzzTmpFolder() {
    if (const char* tmp = std::getenv("VARDEX_FUZZ_TMP")) return tmp;
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// Runs a client's body once in this process, as its program would run as a
// child: in a fresh folder (removed afterwards), with standard input on
// /dev/null unless the body points it elsewhere (or closes it), standard
// output and standard error captured. The framework is reset before and after.
inline FuzzRun fuzzRunInProcess(int (*body)(const std::string&), const std::string& input) {
    static const std::string home = std::filesystem::current_path().string();
    static const std::string tmp = fuzzTmpFolder();
    static const int devNull = open("/dev/null", O_RDONLY);
    if (devNull < 0) std::abort();

    std::string folder = tmp + "/vardex-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
    if (dup2(devNull, 0) < 0) std::abort();

    FuzzRun run;
    {
        FuzzCapture out(stdout);
        FuzzCapture err(stderr);
        run.exitCode = vardexRunInProcess([&] { return body(input); });
        run.out = out.take();
        run.err = err.take();
    }
    // The body may have closed standard input or pointed it at a file.
    if (dup2(devNull, 0) < 0) std::abort();
    vardexReset();
    run.resultFile = fuzzReadFile(fuzzResultFileName, run.hasResultFile);

    if (chdir(home.c_str()) != 0) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

#endif  // VARDEX_INPROCESS

#if defined(VARDEX_FUZZ_LIBFUZZER)

#ifndef VARDEX_INPROCESS
#error "the fuzz targets run in-process: define VARDEX_INPROCESS too"
#endif

// Runs one input and aborts with the reason when the run is unsound.
inline void fuzzJudgeInProcess(const char* target, int (*body)(const std::string&), const std::uint8_t* data,
                               std::size_t size) {
    const FuzzRun run = fuzzRunInProcess(body, std::string(reinterpret_cast<const char*>(data), size));
    const std::string finding =
        fuzzFinding(fuzzRulesFor(target), run.exitCode, run.err, run.hasResultFile ? &run.resultFile : nullptr);
    if (finding.empty()) return;
    std::fprintf(stderr, "fuzz finding: %s (exit code %d)\n--- standard error of the run:\n", finding.c_str(),
                 run.exitCode);
    std::fwrite(run.err.data(), 1, run.err.size(), stderr);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_ENTRY(target, body)                                                         \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        fuzzJudgeInProcess(target, body, data, size);                                   \
        return 0;                                                                        \
    }

#elif defined(VARDEX_FUZZ_NO_ENTRY)

#define FUZZ_ENTRY(target, body)

#else

#define FUZZ_ENTRY(target, body) \
    int main(int argc, char* argv[]) { return body(fuzzReadInput(argc, argv)); }

#endif
