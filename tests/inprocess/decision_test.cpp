// The decision step of the verdict path, called in-process: what a verdict
// raised on a stream becomes (label, message, exit code), each conversion the
// path starts over with, and that deciding touches nothing and ends nothing.
#include <gtest/gtest.h>

#include "cases.h"
#include "vardex.h"

namespace {

using vardex::detail::Decision;
using vardex::detail::RunFacts;
using vardex::detail::StreamFacts;
using vardex::detail::VerdictRequest;

// As strings, the marks can be joined into an expected raw message, where they enclose the test
// case note.
const std::string OPEN(1, InStream::OPEN_MARK);
const std::string CLOSE(1, InStream::CLOSE_MARK);

StreamFacts output() { return {_output, "out.txt", 4, 32000}; }
StreamFacts input() { return {_input, "stdin", 7, 32000}; }

// The decision the path ends with: the request decided, then each conversion
// decided in turn, as the path starts over with it.
Decision finalDecision(VerdictRequest request, const RunFacts& run, bool outputHasMore, int* conversions) {
    // The count rises only after a decision that carries a replacement, so a request settled at
    // once leaves 0. A chain of conversions that never settled would loop here for ever.
    for (*conversions = 0;; ++*conversions) {
        Decision decision = vardex::detail::decide(request, run, [&] { return outputHasMore; });
        if (!decision.instead) return decision;
        request = *decision.instead;
    }
}

struct DecisionCase {
    std::string title;
    VerdictRequest request;
    // The last two values say whether a test case is set and its number: {_validator, true, 2}
    // puts "test case 2" into a failure, while {_checker, true, 1} makes an accepted run report "1
    // test case".
    RunFacts run;
    bool outputHasMore;
    int conversions;
    // Can differ from the requested result even with 0 conversions: _unexpected_eof is reported as
    // _pe directly.
    TResult reported;
    std::string label;
    std::string printable;
    int exitCode;
};

// GoogleTest finds this by argument-dependent lookup and prints the title instead of the raw bytes
// of the case.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.title; }

class Decide : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(Decide, LabelMessageAndExitCode) {
    const DecisionCase& c = GetParam();
    int conversions = 0;
    const Decision decision = finalDecision(c.request, c.run, c.outputHasMore, &conversions);
    EXPECT_EQ(conversions, c.conversions);
    EXPECT_EQ(decision.reported, c.reported);
    EXPECT_EQ(decision.label, c.label);
    EXPECT_EQ(decision.printable, c.printable);
    EXPECT_EQ(decision.exitCode, c.exitCode);
}

// No test case is set, so messages decided with these facts gain no test case note.
const RunFacts checker{_checker, false, -1};

// In a row with 1 conversion, the expected values describe the replacement. For data after an
// accepted answer, the _ok request is replaced by a _pe one, whose own message displaces "fine".
INSTANTIATE_TEST_SUITE_P(
    Verdicts, Decide,
    ::testing::Values(
        DecisionCase{"wrong answer, trimmed", {output(), _wa, " \texpected 6, found 7\r\n"}, checker, false, 0, _wa,
                     "wrong answer ", "expected 6, found 7", 1},
        DecisionCase{"output ending early", {output(), _unexpected_eof, "int32 expected"}, checker, false, 0, _pe,
                     "wrong output format ", "int32 expected", 2},
        DecisionCase{"data after an accepted answer", {output(), _ok, "fine"}, checker, true, 1, _pe,
                     "wrong output format ", "Extra information in the output file", 2},
        DecisionCase{"an interactor's output is not checked for more", {output(), _ok, "fine"},
                     {_interactor, false, -1}, true, 0, _ok, "ok ", "fine", 0},
        DecisionCase{"partially correct", {output(), _pc(3), "most"}, checker, false, 0, _pc(3),
                     "partially correct (3) ", "most", 3},
        DecisionCase{"points", {output(), _points, "0.50 half"}, checker, false, 0, _points, "points ",
                     "0.50 half", 7},
        DecisionCase{"a code that is no verdict", {output(), TResult(6), "six"}, checker, false, 1, _fail, "FAIL ",
                     "What is the code ???", 3},
        DecisionCase{"a verdict on the answer is a failure naming it", {{_answer, "ans.txt", -1, 32000}, _wa, "bad"},
                     checker, false, 1, _fail, "FAIL ", "bad (ans.txt)", 3},
        DecisionCase{"a validator's input names the line after the test case", {input(), _pe, "Expected EOLN"},
                     {_validator, true, 2}, false, 1, _fail, "FAIL ", "Expected EOLN (test case 2, stdin, line 7)", 3},
        DecisionCase{"one test case accepted", {output(), _ok, ""}, {_checker, true, 1}, false, 0, _ok, "ok ",
                     " (1 test case)", 0}),
    CaseTitle());

TEST(Decide, MessagesOverTheLimitAreCutBehindTheWarning) {
    StreamFacts small = output();
    small.maxMessageLength = 60;
    // 61 characters is the shortest message over the limit of 60.
    const Decision decision = vardex::detail::decide({small, _wa, std::string(61, 'x')}, checker, [] { return false; });
    const std::string warning = "message length exceeds 60, the message is truncated: ";
    // The warning counts towards the limit: it takes 53 of the 60 characters, which leaves room
    // for 7 of the message.
    EXPECT_EQ(decision.message, warning + std::string(60 - warning.size(), 'x'));
    EXPECT_EQ(decision.message.size(), 60u);
}

TEST(Decide, AsksForMoreOutputOnlyWhenAnAcceptedAnswerEndsTheOutput) {
    for (TResult result : {_ok, _points, _pc(2), _wa, _pe, _fail}) {
        int asked = 0;
        // The callback counts its calls and answers that no output follows, so the counter shows
        // whether decide asked at all. The comma expression returns false whatever the count.
        vardex::detail::decide({output(), result, "m"}, checker, [&] { return ++asked, false; });
        EXPECT_EQ(asked, result == _ok || result == _points || result == _pc(2) ? 1 : 0) << result;
    }
}

TEST(Decide, LeavesTheRunAsItWas) {
    // Start from clean globals, since other tests in the same process may have changed them.
    vardexReset();
    setTestCase(5);
    // Here the facts come from the live globals, so the test case set above must show up in the
    // message.
    const Decision decision = vardex::detail::decide({output(), _wa, "m"}, vardex::detail::runFacts(), [] {
        return false;
    });
    EXPECT_EQ(decision.message, "m " + OPEN + "test case 5" + CLOSE);
    // Deciding must only compute: no quit is counted, the exit-time guard stays alive and no
    // verdict is recorded as given.
    EXPECT_EQ(vardexFinalizeGuard.quitCalls, 0);
    EXPECT_TRUE(VardexFinalizeGuard::alive);
    EXPECT_FALSE(vardex::detail::state.verdictGiven);
    // Clears test case 5, which would otherwise carry over into later tests in this process.
    vardexReset();
}

}  // namespace
