// A checker-like or validator-like client that runs a script of reading
// operations given on the command line against the streams, printing what each
// returns on standard output, one "op=value" line each. Shared by
// reading_client (the platform's strict line end), reading_lf_client (built
// with VARDEX_STRICT_LF) and reading_crlf_client (built with VARDEX_STRICT_CRLF).
//
// Set-up from the environment: VARDEX_MODE (checker, validator, interactor,
// generator), VARDEX_INF / VARDEX_OUF / VARDEX_ANS (a file name, or "-" for
// standard input), VARDEX_STRICT (names of the streams made strict, e.g. "inf"),
// VARDEX_MAXTOKEN and VARDEX_MAXFILE (limits of every stream, set before binding).
//
// Arguments may carry \r, \n, \t, \\ and \xNN. Values are printed with the same
// escapes; characters as their int codes.
#include "vardex.h"

#include <memory>

namespace {

const char* env(const char* name) { return std::getenv(name); }

// Scans once, left to right, copying ordinary characters and turning each escape into one
// character. With a\x0db, the backslash at index 1 leads to kind 'x' at index 2, "0d" becomes
// character 13, and the loop resumes at 'b'.
std::string decode(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); i++) {
        // A backslash that ends the text has nothing to escape, so it is kept as it stands.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            result += text[i];
            continue;
        }
        // Steps past the backslash. A kind with no case of its own falls through to the last
        // branch and stands for itself, which is how a doubled backslash becomes a single one.
        const char kind = text[++i];
        if (kind == 'r') result += '\r';
        else if (kind == 'n') result += '\n';
        else if (kind == 't') result += '\t';
        else if (kind == 'x' && i + 2 < text.size()) {
            // Reached only when two characters follow the x; a shorter tail such as \x4 comes out
            // as the plain text x4. The loop's own increment then moves past the second digit.
            result += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else result += kind;
    }
    return result;
}

// Inverse of decode: whatever the bytes, the result is printable ASCII on a single line, and
// decoding it gives the same bytes back. That keeps the one-line-per-operation output intact even
// when a token holds line ends.
std::string escape(const std::string& text) {
    std::string result;
    for (char c : text) {
        // Going through unsigned char keeps bytes from 128 up positive where char is signed; byte
        // 0xE9 gives 233 and prints as \xe9 instead of a sign-extended number.
        const unsigned byte = static_cast<unsigned char>(c);
        if (c == '\\') result += "\\\\";
        else if (c == '\r') result += "\\r";
        else if (c == '\n') result += "\\n";
        else if (c == '\t') result += "\\t";
        else if (byte >= 32 && byte < 127) result += c;
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            result += hex;
        }
    }
    return result;
}

// The leading count and the brackets keep similar lists apart: no items gives "0:", one empty item
// gives "1:[]". Items are escaped here, so callers must not escape the result again.
std::string joined(const std::vector<std::string>& items) {
    std::string result = std::to_string(items.size()) + ":";
    for (const std::string& item : items) result += "[" + escape(item) + "]";
    return result;
}

// Flushed after every line, so results already obtained are out even if a later operation ends the
// process abruptly.
void print(const std::string& op, const std::string& value) {
    std::printf("%s=%s\n", op.c_str(), value.c_str());
    std::fflush(stdout);
}

// An unset variable leaves the stream as it was. A variable set to an empty value still counts as
// set and is passed on as a file name.
void bind(InStream& stream, const char* variable, TMode mode) {
    const char* target = env(variable);
    if (target == nullptr) return;
    if (std::string(target) == "-")
        stream.init(stdin, mode);
    else
        stream.init(target, mode);
}

void setUp() {
    const std::map<std::string, int> modes = {
        {"checker", _checker}, {"validator", _validator}, {"generator", _generator}, {"interactor", _interactor}};
    // Looked up with at(), so a mode name missing from the table throws instead of running in some
    // default mode. The mode is set before any stream is bound.
    if (env("VARDEX_MODE")) vardexMode = modes.at(env("VARDEX_MODE"));
    // The limits go to all three streams, bound or not, and must precede the bind calls below so
    // that they already hold while a stream is being opened.
    for (InStream* stream : {&inf, &ouf, &ans}) {
        if (env("VARDEX_MAXTOKEN")) stream->maxTokenLength = std::strtoul(env("VARDEX_MAXTOKEN"), nullptr, 10);
        if (env("VARDEX_MAXFILE")) stream->maxFileSize = std::strtoul(env("VARDEX_MAXFILE"), nullptr, 10);
    }
    bind(inf, "VARDEX_INF", _input);
    bind(ouf, "VARDEX_OUF", _output);
    bind(ans, "VARDEX_ANS", _answer);
    const std::string strict = env("VARDEX_STRICT") ? env("VARDEX_STRICT") : "";
    // A substring search, so the names may be joined by any separator. It can only switch
    // strictness on, and it runs after binding, so the flag ends up true whatever init did to it.
    if (strict.find("inf") != std::string::npos) inf.strict = true;
    if (strict.find("ouf") != std::string::npos) ouf.strict = true;
    if (strict.find("ans") != std::string::npos) ans.strict = true;
}

std::string flag(bool value) { return value ? "1" : "0"; }

}  // namespace

// Treats the decoded arguments as one flat queue: an operation name, then as many operands as that
// operation takes. Leaving out an operand in the middle makes the next operation's name be
// consumed in its place.
int main(int argc, char* argv[]) {
    setUp();
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) args.push_back(decode(argv[i]));
    std::size_t at = 0;
    // Past the end this yields an empty string, so trailing text operands may be omitted. Numbers
    // may not, because stoi throws on empty text.
    auto take = [&]() { return at < args.size() ? args[at++] : std::string(); };
    auto takeInt = [&]() { return std::stoi(take()); };

    // Owns the stream made by the latest "string" operation; s merely points at it or at one of
    // the global streams.
    std::unique_ptr<InStream> stringStream;
    InStream* s = &inf;
    while (at < args.size()) {
        const std::string op = take();
        InStream& in = *s;
        std::string value;
        if (op == "use") {
            const std::string name = take();
            // Any unrecognised name selects inf. Selecting "str" requires an earlier "string"
            // operation, since the pointer is null until then.
            s = name == "ouf" ? &ouf : name == "ans" ? &ans : name == "str" ? stringStream.get() : &inf;
            continue;
        }
        if (op == "string") {   // a stream over the text, based on the current one
            // The new stream is built before the assignment frees the old one, so the current
            // stream may itself be the previous string stream.
            stringStream = std::make_unique<InStream>(in, take());
            // After the replacement, in may refer to a destroyed stream, so the rest of this
            // branch uses stringStream only.
            s = stringStream.get();
            print(op, stringStream->name + " strict=" + flag(stringStream->strict) + " mode=" +
                          std::to_string(stringStream->mode) + " opened=" + flag(stringStream->opened));
            continue;
        }
        if (op == "cur") value = std::to_string(in.curChar());
        else if (op == "next") value = std::to_string(in.nextChar());
        else if (op == "readChar") value = std::to_string(in.readChar());
        else if (op == "nextMany") {   // reads the given number of characters, shows the last
            // The count is taken once, in the loop's initialiser. A count of zero reads nothing
            // and leaves the value empty.
            for (int i = takeInt(); i > 0; i--) value = std::to_string(in.nextChar());
        } else if (op == "skip") in.skipChar();
        else if (op == "index") in.elementIndex = takeInt();
        else if (op == "unread") in.unreadChar(take()[0]);
        else if (op == "unreadEof") in.reader->unreadChar(EOF_CODE);
        else if (op == "unreadMany") {   // pushes back 'x' the given number of times
            for (int i = takeInt(); i > 0; i--) in.unreadChar('x');
        } else if (op == "skipBlanks") in.skipBlanks();
        else if (op == "eof") value = flag(in.eof());
        else if (op == "seekEof") value = flag(in.seekEof());
        else if (op == "eoln") value = flag(in.eoln());
        else if (op == "seekEoln") value = flag(in.seekEoln());
        else if (op == "readEoln") in.readEoln();
        else if (op == "readEof") in.readEof();
        else if (op == "char") value = escape(std::string(1, in.readChar(take()[0])));
        else if (op == "space") value = escape(std::string(1, in.readSpace()));
        else if (op == "line") value = std::to_string(in.reader ? in.reader->getLine() : -2) + "/" + std::to_string(in.lastLine);
        else if (op == "name") value = in.reader ? in.reader->getName() : "(none)";
        else if (op == "state") value = in.name + " opened=" + flag(in.opened) + " standard=" + flag(in.standardFile);
        else if (op == "reset") in.reset();
        else if (op == "initStdin") in.init(stdin, _input);
        else if (op == "initFile") in.init(take(), _input);
        else if (op == "close") in.close();
        else if (op == "word") value = escape(in.readWord());
        else if (op == "token") value = escape(in.readToken());
        else if (op == "wordTo" || op == "tokenTo") {
            // Filled beforehand so that a call which leaves its target untouched shows up as
            // "stale" in the output.
            std::string token = "stale";
            if (op == "wordTo") in.readWordTo(token); else in.readTokenTo(token);
            value = escape(token);
        } else if (op == "wordP" || op == "wordT" || op == "tokenP" || op == "tokenT") {
            // Operands are taken in separate statements because C++ does not fix the order in
            // which function arguments are evaluated. The P forms wrap the text in a pattern
            // object, while the T forms pass it as a string to the other overload.
            const std::string text = take();
            const std::string name = take();
            if (op == "wordP") value = in.readWord(pattern(text), name);
            if (op == "wordT") value = in.readWord(text, name);
            if (op == "tokenP") value = in.readToken(pattern(text), name);
            if (op == "tokenT") value = in.readToken(text, name);
            value = escape(value);
        } else if (op == "wordToP" || op == "wordToT" || op == "tokenToP" || op == "tokenToT") {
            const std::string text = take();
            const std::string name = take();
            std::string token;
            if (op == "wordToP") in.readWordTo(token, pattern(text), name);
            if (op == "wordToT") in.readWordTo(token, text, name);
            if (op == "tokenToP") in.readTokenTo(token, pattern(text), name);
            if (op == "tokenToT") in.readTokenTo(token, text, name);
            value = escape(token);
        } else if (op == "words" || op == "tokens" || op == "strings" || op == "lines") {
            const int size = takeInt();
            const int base = takeInt();
            if (op == "words") value = joined(in.readWords(size, base));
            if (op == "tokens") value = joined(in.readTokens(size, base));
            if (op == "strings") value = joined(in.readStrings(size, base));
            if (op == "lines") value = joined(in.readLines(size, base));
        } else if (op == "wordsP" || op == "wordsT" || op == "tokensP" || op == "tokensT" || op == "stringsP" ||
                   op == "stringsT" || op == "linesP" || op == "linesT") {
            const int size = takeInt();
            const std::string text = take();
            const std::string name = take();
            const int base = takeInt();
            // The last letter picks the overload and the rest names the reader: "linesT" gives
            // object false and kind "lines".
            const bool object = op.back() == 'P';
            const std::string kind = op.substr(0, op.size() - 1);
            std::vector<std::string> read;
            if (kind == "words") read = object ? in.readWords(size, pattern(text), name, base) : in.readWords(size, text, name, base);
            if (kind == "tokens") read = object ? in.readTokens(size, pattern(text), name, base) : in.readTokens(size, text, name, base);
            if (kind == "strings") read = object ? in.readStrings(size, pattern(text), name, base) : in.readStrings(size, text, name, base);
            if (kind == "lines") read = object ? in.readLines(size, pattern(text), name, base) : in.readLines(size, text, name, base);
            value = joined(read);
        } else if (op == "readLine") value = escape(in.readLine());
        else if (op == "readString") value = escape(in.readString());
        else if (op == "lineTo" || op == "stringTo") {
            std::string line = "stale";
            if (op == "lineTo") in.readLineTo(line); else in.readStringTo(line);
            value = escape(line);
        } else if (op == "lineP" || op == "lineT" || op == "stringP" || op == "stringT") {
            const std::string text = take();
            const std::string name = take();
            if (op == "lineP") value = in.readLine(pattern(text), name);
            if (op == "lineT") value = in.readLine(text, name);
            if (op == "stringP") value = in.readString(pattern(text), name);
            if (op == "stringT") value = in.readString(text, name);
            value = escape(value);
        } else if (op == "lineToP" || op == "lineToT" || op == "stringToP" || op == "stringToT") {
            const std::string text = take();
            const std::string name = take();
            std::string line;
            if (op == "lineToP") in.readLineTo(line, pattern(text), name);
            if (op == "lineToT") in.readLineTo(line, text, name);
            if (op == "stringToP") in.readStringTo(line, pattern(text), name);
            if (op == "stringToT") in.readStringTo(line, text, name);
            value = escape(line);
        } else if (op == "nextLine") in.nextLine();
        else if (op == "quit") {
            // Taken before the call, so that the verdict is consumed ahead of the message.
            const int verdict = takeInt();
            in.quit(TResult(verdict), take().c_str());
        } else {
            // Stops at once with status 1, leaving the remaining arguments unread.
            print("unknown", op);
            return 1;
        }
        // Operations without a result print an empty value here, which still shows that they
        // returned.
        print(op, value);
    }
    return 0;
}
