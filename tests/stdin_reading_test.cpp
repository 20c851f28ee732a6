// Standard input is read in blocks of whatever the stream holds at the moment.
// Two things must hold: a reader never waits for bytes it does not need (an
// interactor answering a participant round by round through pipes must not
// deadlock), and what is read does not depend on how the bytes arrive (a pipe
// that delivers them a few at a time gives exactly what a file gives).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "child.h"

namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// A program started with pipes on its standard input and output, in a fresh
// folder holding the given files; its standard error goes to a file there.
class PipedChild {
public:
    PipedChild(const std::string& program, const std::vector<std::string>& args, const Env& env,
               const std::map<std::string, std::string>& files) {
        char pattern[] = "/tmp/vardex-pipe-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        for (const auto& [name, content] : files) writeFile(dir + "/" + name, content);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
        std::fflush(nullptr);
        pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0) _exit(126);
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err, 2);
            for (int fd : {in[0], in[1], out[0], out[1], err}) close(fd);
            for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild = in[1];
        fromChild = out[0];
    }

    ~PipedChild() {
        closeInput();
        if (fromChild >= 0) close(fromChild);
        if (pid > 0 && exitCode == -1000) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    // Writes the text; a child that has ended makes it fail (no SIGPIPE: ignored by the test).
    bool send(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(toChild, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Writes the text in pieces of 1 to `largest` bytes with a short pause
    // after each, so that the reader finds only part of it at a time.
    bool trickle(const std::string& text, std::size_t largest) {
        for (std::size_t done = 0, step = 0; done < text.size(); step++) {
            const std::size_t size = std::min(text.size() - done, 1 + step % largest);
            if (!send(text.substr(done, size))) return false;
            done += size;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    void closeInput() {
        if (toChild >= 0) close(toChild);
        toChild = -1;
    }

    // The next line the child writes, without its LF; false when none comes
    // within the timeout (the child is waiting, a deadlock) or it ended.
    bool readLine(std::string& line, int timeoutMs) {
        for (;;) {
            const std::size_t lf = pending.find('\n');
            if (lf != std::string::npos) {
                line = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                return true;
            }
            pollfd wait{fromChild, POLLIN, 0};
            if (poll(&wait, 1, timeoutMs) <= 0) return false;
            char buffer[4096];
            const ssize_t n = read(fromChild, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Everything the child still writes until it ends, then its exit code (-1 when killed after the timeout).
    int finish(std::string& rest, int timeoutMs) {
        closeInput();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pollfd wait{fromChild, POLLIN, 0};
            if (poll(&wait, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t n = read(fromChild, buffer, sizeof buffer);
                if (n > 0) pending.append(buffer, static_cast<std::size_t>(n));
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                exitCode = -1;
                break;
            }
        }
        for (char buffer[4096];;) {
            const ssize_t n = read(fromChild, buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        rest = pending;
        return exitCode;
    }

    std::string file(const std::string& name) const { return readFile(dir + "/" + name); }

private:
    std::string dir;
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    int exitCode = -1000;
    std::string pending;
};

// SIGPIPE ignored while a test writes to a child that may have ended.
class Pipes : public ::testing::Test {
protected:
    void SetUp() override { previous = signal(SIGPIPE, SIG_IGN); }
    void TearDown() override { signal(SIGPIPE, previous); }
    void (*previous)(int) = SIG_DFL;
};

struct Round {
    std::string reads;        // the interactor's reads this round
    std::string sent;         // what the participant sends before it waits
    std::string answer;       // the interactor's answer
    bool inPieces = false;    // sent a few bytes at a time
};

const int ROUND_TIMEOUT_MS = 10000;

// Each round's bytes are all the interactor gets until it answers: a read that
// waited for more would never answer. Tokens end at the line end just sent,
// lines at their LF or CR LF, and a token or a line sent in pieces, or longer
// than a block and the pipe's buffer, is read whole.
TEST_F(Pipes, AnInteractorAnswersEveryRoundWithOnlyThatRoundsBytes) {
    const std::string longLine(200000, 'x');
    const std::vector<Round> rounds = {
        {"int eoln", "42\n", "42 eoln"},
        {"int", "-7\n", "-7"},
        {"line", "", ""},   // nothing sent: the end of the line the last round left
        {"line", "hello  world\n", "hello  world"},
        {"word word eoln", "ab cd\r\n", "ab cd eoln"},
        {"long eoln", "-9223372036854775808\n", "-9223372036854775808 eoln", true},
        {"double eoln", "2.5e-3\n", "0.0025000000000000001 eoln"},
        {"ints3 eoln", "1 2\t3\n", "1,2,3 eoln"},
        {"word space word eoln", "x y\n", "x space y eoln", true},
        {"line", "a\rb\r\n", "ab"},
        {"length", longLine + "\n", "200000"},
    };
    const std::string script = [&] {
        std::string text;
        for (const Round& r : rounds) text += r.reads + "\n";
        return text + "int eof\n";
    }();
    PipedChild child(clientPath("round_interactor_client"), {"input.txt", "tout.txt"}, {},
                     {{"input.txt", script}});
    for (std::size_t i = 0; i < rounds.size(); i++) {
        const Round& r = rounds[i];
        SCOPED_TRACE("round " + std::to_string(i + 1) + ": " + r.reads);
        ASSERT_TRUE(r.inPieces ? child.trickle(r.sent, 3) : child.send(r.sent));
        std::string answer;
        ASSERT_TRUE(child.readLine(answer, ROUND_TIMEOUT_MS)) << "no answer: the interactor waits for more";
        EXPECT_EQ(answer, r.answer);
    }
    // A token at the end of what was sent is not over until its end arrives;
    // the end of the input then ends it and is found by eof.
    ASSERT_TRUE(child.send("12"));
    std::string answer;
    EXPECT_FALSE(child.readLine(answer, 300)) << "answered before the token ended: " << answer;
    ASSERT_TRUE(child.send("34"));
    std::string rest;
    EXPECT_EQ(child.finish(rest, ROUND_TIMEOUT_MS), 0);
    EXPECT_EQ(rest, "1234 eof\n");
    EXPECT_EQ(child.file("stderr.txt"), "ok " + std::to_string(rounds.size() + 1) + " rounds\n");
}

// ---- the same reads from a file and from a pipe that trickles ----

struct TrickleCase {
    std::string title;
    std::string program;   // client name
    std::vector<std::string> args;
    Env env;
    std::string input;
    std::string out;       // expected standard output
    std::string err;       // expected standard error
    int exitCode;
};

void PrintTo(const TrickleCase& c, std::ostream* os) { *os << c.title; }

class TrickledInput : public ::testing::TestWithParam<TrickleCase> {
protected:
    void SetUp() override { previous = signal(SIGPIPE, SIG_IGN); }
    void TearDown() override { signal(SIGPIPE, previous); }
    void (*previous)(int) = SIG_DFL;
};

const Env readingValidator = {{"VARDEX_INF", "-"}, {"VARDEX_STRICT", "inf"}, {"VARDEX_MODE", "validator"}};
const Env readingLenient = {{"VARDEX_INF", "-"}};
const Env numbersValidator = {{"VARDEX_ROLE", "validator"}};

Env withReads(Env env, const std::string& reads) {
    env["VARDEX_READS"] = reads;
    return env;
}

// Every case runs twice, with standard input a file and a pipe fed a few
// bytes at a time; both runs must give the expected bytes and exit code.
TEST_P(TrickledInput, ReadsWhatAFileGives) {
    const TrickleCase& c = GetParam();
    ChildRun fromFile;
    fromFile.args = c.args;
    fromFile.env = c.env;
    fromFile.input = c.input;
    const ChildResult file = runChild(clientPath(c.program), fromFile);
    EXPECT_EQ(file.out, c.out) << "from a file";
    EXPECT_EQ(file.err, c.err) << "from a file";
    EXPECT_EQ(file.exitCode, c.exitCode) << "from a file";

    for (std::size_t largest : {1u, 3u, 7u}) {
        SCOPED_TRACE("pieces of at most " + std::to_string(largest) + " bytes");
        PipedChild child(clientPath(c.program), c.args, c.env, {});
        child.trickle(c.input, largest);
        std::string out;
        const int code = child.finish(out, 60000);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(child.file("stderr.txt"), c.err);
        EXPECT_EQ(code, c.exitCode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stdin, TrickledInput,
    ::testing::Values(
        TrickleCase{"validator reading numbers, spaces and line ends", "numbers_client", {},
                    withReads(numbersValidator,
                              "inf readInt 1 100 n;inf readEoln;inf readInts 3 -5 5 a 1;inf readEoln;"
                              "inf readLong;inf readSpace;inf readDouble 0 10 x;inf readEoln;inf readEof"),
                    "3\n-5 0 5\n-9223372036854775808 2.75\n",
                    "3 eoln -5,0,5 eoln -9223372036854775808 space 2.75 eoln eof\n", "", 0},
        TrickleCase{"validator refusing a value names the line", "numbers_client", {},
                    withReads(numbersValidator, "inf readInt 1 100 n;inf readEoln;inf readInts 3 -5 5 a 1"),
                    "3\n-5 6 5\n", "",
                    "FAIL Integer element a[2] equals to 6, violates the range [-5, 5] (stdin, line 2)\n", 3},
        TrickleCase{"validator: CR LF is no line end", "numbers_client", {},
                    withReads(numbersValidator, "inf readInt;inf readEoln"), "17\r\n", "",
                    "FAIL Expected EOLN (stdin, line 1)\n", 3},
        TrickleCase{"validator: two spaces", "reading_client", {"words", "3", "1"}, readingValidator, "a  b c\n",
                    "", "FAIL Unexpected white-space - token expected (stdin, line 1)\n", 3},
        TrickleCase{"validator lines and tokens", "reading_client",
                    {"readLine", "word", "space", "word", "readEoln", "readLine", "readEof"}, readingValidator,
                    "first line\nab cd\n\n", "readLine=first line\nword=ab\nspace= \nword=cd\nreadEoln=\n"
                    "readLine=\nreadEof=\n", "", 0},
        TrickleCase{"lenient lines with CR LF, lone CR and no last line end", "reading_client",
                    {"readLine", "readLine", "readLine", "line", "eof"}, readingLenient, "ab\r\na\rb\r\rc\nlast",
                    "readLine=ab\nreadLine=ab\\rc\nreadLine=last\nline=3/3\neof=1\n", "", 0},
        TrickleCase{"long lines: CRs and line ends found past the first 16 bytes; 0xFF ends a line, consumed",
                    "reading_client", {"readLine", "readLine", "readLine", "eof", "next"}, readingLenient,
                    std::string(17, 'a') + "\r" + std::string(14, 'b') + "\r\r" + std::string(20, 'c') + "\r\n" +
                        std::string(33, 'd') + "\n" + std::string(21, 'e') + "\xff" "f",
                    "readLine=" + std::string(31, 'a').replace(17, 14, std::string(14, 'b')) + "\\r" +
                        std::string(20, 'c') + "\nreadLine=" + std::string(33, 'd') + "\nreadLine=" +
                        std::string(21, 'e') + "\neof=0\nnext=102\n",
                    "", 0},
        TrickleCase{"bytes come out as 0..255 and 0xFF ends a token", "reading_client",
                    {"readChar", "word", "eof", "next"}, readingLenient, "\xe9" "ab\xff" "c",
                    "readChar=233\nword=ab\neof=1\nnext=99\n", "", 0},
        TrickleCase{"after the end, pushed-back characters read as the end", "reading_client",
                    {"word", "next", "unread", "z", "next", "eof"}, readingLenient, "a",
                    "word=a\nnext=255\nunread=\nnext=255\neof=1\n", "", 0},
        TrickleCase{"push-back is unbounded and comes back in order", "reading_client",
                    {"next", "unreadMany", "200000", "unread", "y", "next", "nextMany", "200000", "word", "line"},
                    readingLenient, "qrs\nt", "next=113\nunreadMany=\nunread=\nnext=121\nnextMany=120\nword=rs\n"
                    "line=1/1\n", "", 0},
        TrickleCase{"pushed-back characters come back last first, signed ones as pushed", "reading_client",
                    {"next", "next", "unread", "\\xe9", "unread", "z", "next", "next", "next", "next"},
                    readingLenient, "abc", "next=97\nnext=98\nunread=\nunread=\nnext=122\nnext=-23\nnext=99\n"
                    "next=255\n", "", 0},
        TrickleCase{"line counting follows LF both ways", "reading_client",
                    {"nextMany", "2", "line", "unread", "\\n", "line", "skipBlanks", "word", "line"},
                    readingLenient, "a\n\n\nb", "nextMany=10\nline=2/-1\nunread=\nline=1/-1\nskipBlanks=\nword=b\n"
                    "line=4/4\n", "", 0}));

}  // namespace
