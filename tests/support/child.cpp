/*
 * Runs a program to its end in a forked child and gathers what it leaves behind. runChild fills a
 * fresh working folder, puts the input into a separate capture folder and forks; the child points
 * descriptors 0 to 2 at files there before it execs, while the parent polls until exit or deadline
 * and then reads those files back. Since the streams are files and not pipes, a child with much
 * output never blocks on a parent that isn't reading. The capture folder goes when runChild
 * returns, the working folder with the returned ChildResult.
 */
#include "child.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// A file that can't be opened gives "", the same as an empty one.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The programs under test are those of the build the suite was configured
// with, or, when VARDEX_PROGRAM_DIR is set, those of that folder of the same
// name (the suite runs once more against the programs built on the single
// header); a program missing there is the build's.
namespace {

std::string programIn(const char* buildFolder, const std::string& name) {
    if (const char* folder = std::getenv("VARDEX_PROGRAM_DIR")) {
        std::string twin = std::string(folder) + "/" + name;
        if (fs::exists(twin)) return twin;
    }
    return std::string(buildFolder) + "/" + name;
}

}  // namespace

std::string clientPath(const std::string& name) { return programIn(VARDEX_CLIENT_DIR, name); }
std::string binPath(const std::string& name) { return programIn(VARDEX_BIN_DIR, name); }
std::string sourcePath(const std::string& relative) { return std::string(VARDEX_SOURCE_DIR) + "/" + relative; }

namespace {

// mkdtemp replaces the six X in place, so the buffer must be writable and holds the real path
// afterwards.
std::string makeTempDir(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Captured streams live outside the working folder so that the folder holds
// only what the program itself wrote.
struct Capture {
    std::string dir = makeTempDir("vardex-io-");
    ~Capture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// Runs only in the forked child. Failures leave through _exit, which skips the exit handlers and
// stdio buffers copied from the parent; the caller sees them as exit code 126 (setup) or 127
// (execv), not as an exception.
[[noreturn]] void execChild(const std::string& program, const ChildRun& run, const std::string& workDir,
                            const std::string& ioDir) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    int in = open((ioDir + "/stdin").c_str(), O_RDONLY);
    int out = open((ioDir + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((ioDir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    close(in);
    close(out);
    close(err);
    // Must follow the opens: open takes the lowest free descriptor, so closing 0 earlier would let
    // one of the files land on it.
    if (run.closedStdin) close(0);
    for (const auto& [key, value] : run.env) setenv(key.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

ChildResult::ChildResult(ChildResult&& other) noexcept { *this = std::move(other); }

ChildResult& ChildResult::operator=(ChildResult&& other) noexcept {
    exitCode = other.exitCode;
    timedOut = other.timedOut;
    out = std::move(other.out);
    err = std::move(other.err);
    dir = std::move(other.dir);
    // A moved-from string may keep its text, and then the destructor of `other` would delete the
    // folder now owned here.
    other.dir.clear();
    return *this;
}

ChildResult::~ChildResult() {
    if (!dir.empty() && std::getenv("VARDEX_KEEP_TMP") == nullptr) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

std::string ChildResult::path(const std::string& name) const { return dir + "/" + name; }

bool ChildResult::hasFile(const std::string& name) const { return fs::exists(path(name)); }

std::string ChildResult::file(const std::string& name) const { return hasFile(name) ? readFile(path(name)) : ""; }

ChildResult runChild(const std::string& program, const ChildRun& run) {
    ChildResult result;
    // Stored in result at once, so an exception further down still removes the folder.
    result.dir = makeTempDir("vardex-run-");
    for (const auto& [name, content] : run.files) {
        fs::path target = fs::path(result.dir) / name;
        fs::create_directories(target.parent_path());
        writeFile(target.string(), content);
    }
    Capture io;
    writeFile(io.dir + "/stdin", run.input);

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) execChild(program, run, result.dir, io.dir);

    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
    for (;;) {
        // With WNOHANG a running child gives 0, and an interrupted call gives EINTR; both go on to
        // the deadline check and another try.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Blocks until the killed child is reaped and refreshes status, so a timeout normally
            // ends with exit code -9.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exitCode = -WTERMSIG(status);
    result.out = readFile(io.dir + "/stdout");
    result.err = readFile(io.dir + "/stderr");
    return result;
}
