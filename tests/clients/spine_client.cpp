// A client of the framework's spine (verdicts, formatting, streams) that sets the
// program mode and result settings directly instead of registering.
//
// Set-up from the environment: VARDEX_MODE (checker, validator, generator,
// interactor), VARDEX_RESULT (result file), VARDEX_APPES (XML form),
// VARDEX_TESTCASE, VARDEX_INF / VARDEX_OUF / VARDEX_ANS (files bound to the
// three streams), VARDEX_MAXLEN (message limit of every stream).
// Action from the command line: spine_client <action> [arguments...].
#include "vardex.h"

#include <functional>

namespace {

// Null means the variable is unset, which is why setUp tests the pointer before using it. A
// variable set to an empty value is not null and counts as given, so an empty VARDEX_APPES still
// turns the XML form on.
const char* env(const char* name) { return std::getenv(name); }

// main runs this before it looks at the action, so an action already sees the chosen mode, result
// file and streams. A setting whose variable is absent is left untouched.
void setUp() {
    std::map<std::string, int> modes = {
        {"checker", _checker}, {"validator", _validator}, {"generator", _generator}, {"interactor", _interactor}};
    // map::at throws std::out_of_range for a mode name outside the table, so a misspelt
    // VARDEX_MODE ends the run instead of passing as some default mode.
    if (env("VARDEX_MODE")) vardexMode = modes.at(env("VARDEX_MODE"));
    if (env("VARDEX_RESULT")) resultName = env("VARDEX_RESULT");
    if (env("VARDEX_APPES")) appesMode = true;
    if (env("VARDEX_TESTCASE")) setTestCase(std::atoi(env("VARDEX_TESTCASE")));
    if (env("VARDEX_INF")) inf.init(env("VARDEX_INF"), _input);
    if (env("VARDEX_OUF")) ouf.init(env("VARDEX_OUF"), _output);
    if (env("VARDEX_ANS")) ans.init(env("VARDEX_ANS"), _answer);
    if (env("VARDEX_MAXLEN")) {
        std::size_t limit = std::strtoul(env("VARDEX_MAXLEN"), nullptr, 10);
        inf.maxMessageLength = ouf.maxMessageLength = ans.maxMessageLength = limit;
    }
}

// Whatever is not "inf" or "ans" selects ouf, including the empty string that a missing argument
// yields. The result is a reference because the caller must act on the framework's own stream, not
// on a copy.
InStream& streamNamed(const std::string& name) {
    if (name == "inf") return inf;
    if (name == "ans") return ans;
    return ouf;
}

// Message arguments may carry the details markers as \x0b and \x11 and other
// bytes as \xNN; "*N" repeats the letter a N times.
std::string decode(const std::string& text) {
    // "*5" becomes "aaaaa". A star without digits makes stoul throw. Text that must begin with a
    // real star can be written as \x2a, since its first character is then a backslash.
    if (!text.empty() && text[0] == '*') return std::string(std::stoul(text.substr(1)), 'a');
    std::string result;
    for (std::size_t i = 0; i < text.size(); i++) {
        // A full escape takes four characters, so the last one, at i + 3, must lie inside the
        // text. A shorter tail such as \x0 fails the test and is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            result += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            // Skips three of the four characters; the loop's own i++ steps over the fourth.
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

void printLine(const std::string& label, const std::string& value) { std::printf("%s=%s\n", label.c_str(), value.c_str()); }

// The count and the brackets keep apart lists that would otherwise print alike: no items give
// "0:", one empty item gives "1:[]", and a, empty, b give "3:[a][][b]".
std::string joined(const std::vector<std::string>& items) {
    std::string result = std::to_string(items.size()) + ":";
    for (const std::string& item : items) result += "[" + item + "]";
    return result;
}

// Values of the text helpers, one per line.
void printHelpers() {
    printLine("vtos(INT_MIN)", vtos(INT_MIN));
    printLine("vtos(0)", vtos(0));
    printLine("vtos(ULLONG_MAX)", vtos(ULLONG_MAX));
    printLine("vtos(LLONG_MIN)", vtos(LLONG_MIN));
    printLine("vtos(0.1)", vtos(0.1));
    printLine("vtos(2.5)", vtos(2.5));
    printLine("vtos(1234567.0)", vtos(1234567.0));
    printLine("vtos(1e20)", vtos(1e20));
    printLine("human(10000000)", toHumanReadableString(10000000));
    printLine("human(1000000)", toHumanReadableString(1000000));
    printLine("human(-10000000)", toHumanReadableString(-10000000));
    // 10^19 is above LLONG_MAX but fits an unsigned long long, hence the ULL suffix.
    printLine("human(10^19u)", toHumanReadableString(10000000000000000000ULL));
    printLine("human(1000000000)", toHumanReadableString(1000000000));
    printLine("human(-2000000000)", toHumanReadableString(-2000000000));
    printLine("human(3000000)", toHumanReadableString(3000000));
    printLine("human(120000000)", toHumanReadableString(120000000));
    printLine("human(0)", toHumanReadableString(0));
    // LLONG_MIN has no positive counterpart in long long, so plain negation of it would overflow.
    printLine("human(LLONG_MIN)", toHumanReadableString(LLONG_MIN));
    printLine("zeros(3)", removeDoubleTrailingZeroes(format("%.10f", 3.0)));
    printLine("zeros(0.1)", removeDoubleTrailingZeroes(format("%.10f", 0.1)));
    printLine("zeros(1.25)", removeDoubleTrailingZeroes(format("%.10f", 1.25)));
    // split and tokenize get the same text in turn, so their treatment of empty parts can be
    // compared line by line.
    printLine("split(a,,b)", joined(split("a,,b", ',')));
    printLine("tokenize(a,,b)", joined(tokenize("a,,b", ',')));
    printLine("split(,)", joined(split(",", ',')));
    printLine("tokenize(,)", joined(tokenize(",", ',')));
    printLine("split('')", joined(split("", ',')));
    printLine("tokenize('')", joined(tokenize("", ',')));
    // From here on the separators are passed as a std::string instead of a single char, including
    // the empty set.
    printLine("split(a;b,c|;,)", joined(split("a;b,c", std::string(";,"))));
    printLine("tokenize(;a;;b,|;,)", joined(tokenize(";a;;b,", std::string(";,"))));
    printLine("split(ab|'')", joined(split("a,b", std::string())));
    printLine("split(''|'')", joined(split("", std::string())));
    printLine("tokenize(''|'')", joined(tokenize("", std::string())));
    printLine("trim", "[" + trim(" \t\r\n a b \n") + "]");
    printLine("trim(blanks)", "[" + trim(" \t \r\n") + "]");
    // Vertical tab and form feed are tried apart from the blanks above. The space after \x0b also
    // ends the escape; a hex digit there would be read as part of it.
    printLine("trim(vt ff)", "[" + trim("\x0b x \x0c") + "]");
    printLine("part(64)", __vardex_part(std::string(64, 'x')));
    std::string text65;
    // The letters run through the alphabet and start again, ending at index 64 with 'M' (64 % 26 =
    // 12). Unlike a row of equal letters, this shows which characters the result holds.
    for (int i = 0; i < 65; i++) text65 += static_cast<char>('A' + i % 26);
    printLine("part(65)", __vardex_part(text65));
    printLine("format(string)", format(std::string("%d-%s"), 7, "x"));
    // Only the length of the result is printed, since the argument alone has 17 million
    // characters.
    printLine("format(cut)", std::to_string(format("%s", std::string(17000000, 'z').c_str()).size()));
    for (int code : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 23})
        printLine("exit(" + std::to_string(code) + ")", std::to_string(resultExitCode(TResult(code))));
}

// Works on streams of its own, so the three global ones need not be bound to files. The second
// close in a row shows that a repeated call returns: the lines after it would be missing
// otherwise.
void printStreamState() {
    InStream unopened;
    printLine("unopened.eof", unopened.eof() ? "1" : "0");
    printLine("unopened.seekEof", unopened.seekEof() ? "1" : "0");
    unopened.close();
    unopened.close();
    printLine("unopened.opened", unopened.opened ? "1" : "0");
    printLine("limits", vtos(unopened.maxFileSize) + " " + vtos(unopened.maxTokenLength) + " " +
                            vtos(unopened.maxMessageLength) + " " + vtos(unopened.elementIndex) + " " +
                            vtos(unopened.lastLine) + " " + std::to_string(unopened.mode));
    InStream blanks(ouf, " \t\r\n \n");
    printLine("blanks.seekEof", blanks.seekEof() ? "1" : "0");
    // Asked after seekEof on purpose: the answer describes the position that seekEof left behind,
    // not the start of the text.
    printLine("blanks.eof", blanks.eof() ? "1" : "0");
    InStream data(ouf, " \n\t x");
    printLine("data.seekEof", data.seekEof() ? "1" : "0");
    // Shows which character comes next once seekEof has run over the leading blanks.
    printLine("data.next", std::string(1, static_cast<char>(data.nextChar())));
    printLine("based.name", data.name);
}

}  // namespace

// The actions are separate ifs, not an else chain. One whose call ends the process stops there;
// after one that returns, control falls through the remaining comparisons to return 0. An unknown
// action also ends with 0.
int main(int argc, char* argv[]) {
    setUp();
    std::vector<std::string> args(argv + 1, argv + argc);
    // A missing argument reads as an empty string, so message texts may be left out. Numbers may
    // not: std::stoi and its relatives throw on empty text.
    auto arg = [&](std::size_t i) { return i < args.size() ? decode(args[i]) : std::string(); };
    const std::string action = arg(0);

    if (action == "quit") streamNamed(arg(1)).quit(TResult(std::stoi(arg(2))), arg(3).c_str());
    if (action == "global-quit") quit(TResult(std::stoi(arg(1))), arg(2));
    if (action == "quitf") quitf(TResult(std::stoi(arg(1))), "%s=%d", arg(2).c_str(), std::stoi(arg(3)));
    if (action == "quitif") {
        // The false condition comes first, with its own message: the second call is reached only
        // if this one returns, and a wrong report would show as "not reported". The stream-quitif,
        // ensuref and ensure actions are built the same way.
        quitif(false, _wa, "not reported");
        quitif(true, TResult(std::stoi(arg(1))), "reported %s", arg(2).c_str());
    }
    if (action == "stream-quitif") {
        streamNamed(arg(1)).quitif(false, _wa, "not reported");
        streamNamed(arg(1)).quitif(true, _wa, "reported %d", 5);
    }
    if (action == "ensuref") {
        streamNamed(arg(1)).ensuref(true, "not reported");
        streamNamed(arg(1)).ensuref(false, "broken %s", "rule");
    }
    if (action == "ensure") {
        streamNamed(arg(1)).__vardex_ensure(true, "not reported");
        streamNamed(arg(1)).__vardex_ensure(false, "broken");
    }
    if (action == "fail") __vardex_fail(arg(1));
    // The quitp actions differ in the type they convert the text to, because that type selects the
    // overload.
    if (action == "quitp-double") quitp(std::stod(arg(1)), arg(2));
    if (action == "quitp-float") quitp(std::stof(arg(1)), arg(2));
    // The text goes through stod before it is widened, so the long double carries only the
    // precision of a double.
    if (action == "quitp-long-double") quitp(static_cast<long double>(std::stod(arg(1))), arg(2));
    if (action == "quitp-int") quitp(std::stoi(arg(1)), arg(2));
    if (action == "quitp-null") __vardex_quitp(std::stod(arg(1)), nullptr);
    if (action == "read-then-ok") {
        // Takes a single token and leaves the rest of the output unread when the _ok verdict is
        // given.
        ouf.readWord();
        quit(_ok, "one token read");
    }
    if (action == "expected-string") expectedButFound<std::string>(_wa, arg(1), arg(2), "line %d", 3);
    if (action == "expected-cstring") expectedButFound<const char*>(_wa, "a", "b", "");
    if (action == "expected-double") expectedButFound(_wa, std::stod(arg(1)), std::stod(arg(2)), "");
    if (action == "expected-float") expectedButFound(_wa, 1.5f, 2.25f, "value %s", "x");
    if (action == "expected-long-double") expectedButFound<long double>(_wa, 0.5L, 1.0L, "");
    if (action == "format-reentry") {
        // The usage count is raised by hand so that format starts from 1, without a second call
        // having to be under way.
        __vardex_format_buffer_usage_count = 1;
        format("%d", 1);
    }
    if (action == "unset-test-case") {
        // Takes back a test case that setUp may have set from VARDEX_TESTCASE, before the verdict
        // is given.
        unsetTestCase();
        quit(_wa, "no group");
    }
    if (action == "read-eof") inf.readEof();
    if (action == "validate-lines") {
        registerValidation();
        // setUp has already set the test case, but registration runs after it. Setting it again
        // here makes the value hold whatever registration does.
        if (env("VARDEX_TESTCASE")) setTestCase(std::atoi(env("VARDEX_TESTCASE")));
        for (int line = 1; line < 7; line++) {
            inf.readWord();
            inf.readEoln();
        }
        inf.readWord();
        inf.quit(_pe, "M");
    }
    if (action == "disable-guard") disableFinalizeGuard();
    if (action == "helpers") printHelpers();
    if (action == "stream-state") printStreamState();
    if (action == "println") {
        println("a", "b");
        println(1, 2.5, std::string("x"));
        std::vector<int> values = {3, 1, 2};
        __println_range(values.begin(), values.end());
        // Two equal iterators form an empty range.
        __println_range(values.end(), values.end());
        __vardex_print_one(std::string("tail"));
    }
    // std::exit runs the atexit handlers and the destructors of static objects, but not those of
    // main's local variables, unlike the return below.
    if (action == "exit") std::exit(std::stoi(arg(1)));
    return 0;
}
