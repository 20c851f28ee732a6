// vrun's command line: what each option sets, and the message of each bad one.
#include <gtest/gtest.h>

#include "options.h"

namespace {

using vrun::parse_options;

// Options before "--" are read as pairs or as flags. The second "--cpu" has the value "x", which
// would be an error if vrun read it, so an empty error also shows that reading stops at "--".
TEST(RunnerOptions, SetsWhatEachOptionNames) {
    const auto p = parse_options({"--stdin", "in", "--stdout", "out", "--stderr", "err", "--cpu", "1.5", "--wall",
                                  "3", "--memory", "1048576", "--output", "100", "--stderr-limit", "7",
                                  "--no-namespace", "--no-cgroup", "--no-task-clock", "--ignore-sigpipe", "--", "prog",
                                  "--cpu", "x"});
    ASSERT_EQ(p.error, "");
    const vrun::Options& o = p.options;
    EXPECT_EQ(o.in, "in");
    EXPECT_EQ(o.out, "out");
    EXPECT_EQ(o.err, "err");
    EXPECT_DOUBLE_EQ(o.cpu, 1.5);
    EXPECT_DOUBLE_EQ(o.wall, 3);
    EXPECT_EQ(o.memory, 1048576u);
    EXPECT_EQ(o.output, 100u);
    EXPECT_EQ(o.stderr_limit, 7u);
    EXPECT_FALSE(o.namespaces);
    EXPECT_FALSE(o.cgroups);
    EXPECT_FALSE(o.task_clock);
    EXPECT_TRUE(o.ignore_sigpipe);
    // Everything after "--" is the program's, options of vrun's name included.
    EXPECT_EQ(o.argv, (std::vector<std::string>{"prog", "--cpu", "x"}));
}

// Each of --ro, --rw and --overlay appends one entry to the same list, in command-line order.
// SOURCE=TARGET shows the source at another place; without "=" the target is the source path
// itself. A trailing slash on the target is dropped: /files/out/ is kept as /files/out.
TEST(RunnerOptions, TheBoxShowsWhatItIsToldWhere) {
    const auto p = parse_options({"--box", "--ro", "/w/tests/01", "--ro", "/w/tests/01.ans=/files/answer",
                                  "--rw", "/w/out.d=/files/out/", "--overlay", "/w/bin/s.src", "--cwd", "/w/bin/s.src",
                                  "--processes", "64", "--files", "32", "--", "prog"});
    ASSERT_EQ(p.error, "");
    const vrun::Options& o = p.options;
    EXPECT_TRUE(o.box);
    // Rows stand in the order of the options above, since the loop compares by index.
    const struct {
        const char* source;
        const char* target;
        vrun::Shown::Kind kind;
    } expected[] = {{"/w/tests/01", "/w/tests/01", vrun::Shown::read_only},
                    {"/w/tests/01.ans", "/files/answer", vrun::Shown::read_only},
                    {"/w/out.d", "/files/out", vrun::Shown::writable},
                    {"/w/bin/s.src", "/w/bin/s.src", vrun::Shown::overlay}};
    // This must be an ASSERT: with more entries than expected, the loop would read past the end of
    // the array.
    ASSERT_EQ(o.shown.size(), std::size(expected));
    for (std::size_t i = 0; i < o.shown.size(); ++i) {
        EXPECT_EQ(o.shown[i].source, expected[i].source) << i;
        EXPECT_EQ(o.shown[i].target, expected[i].target) << i;
        EXPECT_EQ(o.shown[i].kind, expected[i].kind) << i;
    }
    EXPECT_EQ(o.cwd, "/w/bin/s.src");
    EXPECT_EQ(o.processes, 64u);
    EXPECT_EQ(o.files, 32u);
}

// Unset limits have two forms: the times are negative, the memory is 0. Neither can be typed by a
// user, since the parser refuses values that are not positive, so an unset limit can't be confused
// with a given one.
TEST(RunnerOptions, DefaultsAreNoLimitsAndEveryMechanism) {
    const auto p = parse_options({"--", "prog"});
    ASSERT_EQ(p.error, "");
    EXPECT_LT(p.options.cpu, 0);
    EXPECT_LT(p.options.wall, 0);
    EXPECT_EQ(p.options.memory, 0u);
    // Output and standard error are capped even when no option asks for it, unlike CPU, wall time
    // and memory.
    EXPECT_EQ(p.options.output, vrun::DEFAULT_OUTPUT_LIMIT);
    EXPECT_EQ(p.options.stderr_limit, vrun::DEFAULT_STDERR_LIMIT);
    EXPECT_TRUE(p.options.namespaces && p.options.cgroups && p.options.task_clock);
    EXPECT_FALSE(p.options.ignore_sigpipe);
    EXPECT_EQ(p.options.in, "/dev/null");
}

TEST(RunnerOptions, CoresAreAListOfProcessors) {
    const auto p = parse_options({"--cores", "3,0,17", "--", "prog"});
    ASSERT_EQ(p.error, "");
    // The order given is kept, not sorted: 3 stays before 0.
    EXPECT_EQ(p.options.cores, (std::vector<int>{3, 0, 17}));
    // An empty list means that no --cores was given; the option itself can't produce one, as its
    // empty value is refused.
    EXPECT_TRUE(parse_options({"--", "prog"}).options.cores.empty());
}

// Parsing ends at --help, so neither the unknown --bogus nor the absent program is reported. What
// comes before it is still parsed, and here it is valid.
TEST(RunnerOptions, HelpWinsOverWhatFollows) {
    const auto p = parse_options({"--cpu", "1", "--help", "--bogus"});
    EXPECT_TRUE(p.help);
    EXPECT_EQ(p.error, "");
}

// Each row is a command line and its exact message, which quotes the value as typed. The numeric
// rows cover both ends and the tail: 0 and -1 are too small, 2e6 seconds and 4611686018427387904
// (2 to the power 62) bytes are too large, and "1s" has a number followed by a leftover. For
// paths, the box's root and a target with ".." are refused as well as relative ones. For --cores,
// 1024 is the first number past the range, and "1," leaves an empty item after the comma. A
// changed message needs its row changed too.
TEST(RunnerOptions, BadCommandLinesSayWhy) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "no program given after --"},
        {{"--stdin", "x"}, "no program given after --"},
        {{"--", }, "no program given after --"},
        {{"--cpu"}, "option --cpu needs a value"},
        {{"--cpu", "-1", "--", "p"}, "--cpu needs a positive number of seconds, found '-1'"},
        {{"--cpu", "0", "--", "p"}, "--cpu needs a positive number of seconds, found '0'"},
        {{"--wall", "nan", "--", "p"}, "--wall needs a positive number of seconds, found 'nan'"},
        {{"--wall", "2e6", "--", "p"}, "--wall needs a positive number of seconds, found '2e6'"},
        {{"--cpu", "1s", "--", "p"}, "--cpu needs a positive number of seconds, found '1s'"},
        {{"--memory", "lots", "--", "p"}, "--memory needs a positive number of bytes, found 'lots'"},
        {{"--memory", "-5", "--", "p"}, "--memory needs a positive number of bytes, found '-5'"},
        {{"--output", "0", "--", "p"}, "--output needs a positive number of bytes, found '0'"},
        {{"--output", "4611686018427387904", "--", "p"},
         "--output needs a positive number of bytes, found '4611686018427387904'"},
        {{"--limit", "1", "--", "p"}, "unknown option --limit"},
        {{"--ro", "rel/x", "--", "p"}, "--ro needs an absolute path (and an absolute place in the box after '='), found 'rel/x'"},
        {{"--rw", "/x=files/y", "--", "p"},
         "--rw needs an absolute path (and an absolute place in the box after '='), found '/x=files/y'"},
        {{"--ro", "/x=/", "--", "p"}, "--ro needs an absolute path (and an absolute place in the box after '='), found '/x=/'"},
        {{"--ro", "/x=/files/../etc", "--", "p"},
         "--ro needs an absolute path (and an absolute place in the box after '='), found '/x=/files/../etc'"},
        {{"--cwd", "work", "--", "p"}, "--cwd needs an absolute path, found 'work'"},
        {{"--processes", "0", "--", "p"}, "--processes needs a positive number of bytes, found '0'"},
        {{"--cores", "", "--", "p"}, "--cores needs processor numbers from 0 to 1023 separated by commas, found ''"},
        {{"--cores", "1,", "--", "p"}, "--cores needs processor numbers from 0 to 1023 separated by commas, found '1,'"},
        {{"--cores", "-1", "--", "p"}, "--cores needs processor numbers from 0 to 1023 separated by commas, found '-1'"},
        {{"--cores", "1024", "--", "p"}, "--cores needs processor numbers from 0 to 1023 separated by commas, found '1024'"},
        {{"--cores", "2x", "--", "p"}, "--cores needs processor numbers from 0 to 1023 separated by commas, found '2x'"},
    };
    for (const auto& c : cases) {
        const auto p = parse_options(c.args);
        // The arguments are printed on failure, since several rows share one message and the
        // message alone would not tell which row failed.
        EXPECT_EQ(p.error, c.error) << ::testing::PrintToString(c.args);
        // A bad command line must not be taken for a request for help.
        EXPECT_FALSE(p.help);
    }
}

}  // namespace
