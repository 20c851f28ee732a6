// Character sources (a string, an unbuffered standard stream, a buffered named
// file), binding a stream to a file or to standard input, and character-level
// reading: line ends in lenient and strict mode, demanded characters, demanded
// end of line and end of file.
//
// Strict line ends are the platform's (LF alone here, CR LF on Windows), or
// the one forced by VARDEX_STRICT_LF or VARDEX_STRICT_CRLF (platform.h);
// nothing else about strict reading depends on it.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform.h"
#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "state.h"

namespace vardex::detail {

// What a byte of a block is to the scans, one bit each: a blank (TAB, LF,
// CR, SPACE), or the byte 0xFF (the end of the input on standard input).
// A table: one load and one test per byte.
constexpr unsigned char BLANK_BYTE = 1;
constexpr unsigned char BYTE_FF = 2;
struct ByteKinds {
    unsigned char of[256];
    constexpr ByteKinds() : of() {
        of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\n')] = BLANK_BYTE;
        of[static_cast<unsigned char>('\r')] = of[static_cast<unsigned char>('\t')] = BLANK_BYTE;
        of[0xFF] = BYTE_FF;
    }
};
inline constexpr ByteKinds byteKinds{};

inline bool isBlankByte(char c) { return (byteKinds.of[static_cast<unsigned char>(c)] & BLANK_BYTE) != 0; }

// The first byte of [begin, end) that is a, b or c, or end: one pass over the
// bytes, 16 at a time where the processor compares them so (two library
// searches cost more on the short runs of a line).
inline const char* findAny(const char* begin, const char* end, char a, char b, char c) {
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)), _mm_cmpeq_epi8(x, vc));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return p + __builtin_ctz(mask);
    }
#endif
    for (; p != end; p++)
        if (*p == a || *p == b || *p == c) return p;
    return end;
}

// Closes a file that a character source owns; the exit strategy decides for
// the standard streams.
inline void closeOwnedFile(std::FILE* file) {
    if (!Exit::closesStandardStreams() && (file == stdin || file == stdout || file == stderr)) return;
    std::fclose(file);
}

}  // namespace vardex::detail

// A source over a string held by value; keeps no line count.
class StringInputStreamReader : public InputStreamReader {
public:
    explicit StringInputStreamReader(const std::string& content) : text(content), pos(0) {}

    int curChar() override {
        if (pos >= text.length()) return EOF_CODE;
        return static_cast<signed char>(text[pos]);
    }

    int nextChar() override {
        int c = curChar();
        pos++;
        return c;
    }

    void skipChar() override { pos++; }

    void unreadChar(int c) override {
        if (pos == 0) vardex::detail::fail("FileFileInputStreamReader::unreadChar(int): pos == 0.");
        pos--;
        if (pos < text.length()) text[pos] = static_cast<char>(c);
    }

    std::string getName() override { return vardex::detail::part(text); }
    bool eof() override { return pos >= text.length(); }
    void close() override {}
    int getLine() override { return -1; }

private:
    std::string text;
    std::size_t pos;   // may pass the end of text
};

// A source over a standard stream, with an unbounded stack of pushed-back
// characters. Bytes come out as 0..255 (so the byte 0xFF reads as EOF_CODE).
// They are taken from a block that the system's read fills with what the
// stream holds at that moment: read returns as soon as there is at least one
// byte and waits only while there is none. So the source never waits for a
// byte it was not asked for, and an interactor that needs no more than the
// participant has sent never waits for more. The end of the input is sticky:
// once a read has found it, every later character is the end, also a
// character pushed back afterwards.
class FileInputStreamReader : public InputStreamReader {
public:
    static constexpr std::size_t BLOCK_SIZE = 1 << 16;

    FileInputStreamReader(std::FILE* source, const std::string& sourceName)
        : file(source),
          name(sourceName),
          line(1),
          descriptor(source != nullptr ? vardex::detail::descriptorOf(source) : -1),
          block(new char[BLOCK_SIZE]),
          ended(source != nullptr && std::feof(source)),
          blockReady(source != nullptr && !ended) {}

    FileInputStreamReader(const FileInputStreamReader&) = delete;
    FileInputStreamReader& operator=(const FileInputStreamReader&) = delete;
    ~FileInputStreamReader() override { delete[] block; }

    int curChar() override {
        if (file == nullptr || ended) return EOF_CODE;
        int c = takeChar();
        pushBack(c);
        return c == EOF ? EOF_CODE : c;
    }

    int nextChar() override {
        if (file == nullptr || ended) return EOF_CODE;
        int c = takeChar();
        if (c == '\n') line++;
        return c == EOF ? EOF_CODE : c;
    }

    void skipChar() override {
        if (takeChar() == '\n') line++;
    }

    void unreadChar(int c) override {
        if (c == '\n') line--;
        pushBack(c);
    }

    std::string getName() override { return name; }

    bool eof() override {
        if (file == nullptr || ended) return true;
        int c = nextChar();
        if (c == EOF_CODE) return true;
        unreadChar(c);
        return false;
    }

    void close() override {
        if (file != nullptr) {
            vardex::detail::closeOwnedFile(file);
            file = nullptr;
            blockReady = false;
        }
    }

    int getLine() override { return line; }

    // ---- The block as the readers of InStream scan it (see the buffered
    // source below for the same operations). They apply while the stream is
    // open, its end has not been found and nothing is pushed back on the stack.

    bool fastPathsApply() const { return blockReady; }
    // Makes the next position of the block valid; false at the end of the input.
    [[gnu::always_inline]] bool fill() { return next < end || refill(); }
    const char* at() const { return next; }
    const char* blockEnd() const { return end; }
    void moveTo(const char* p) { next = const_cast<char*>(p); }   // p lies in the block
    void newLine() { line++; }
    int currentLine() const { return line; }
    // The byte 0xFF is the end of the input here, so it ends tokens and lines.
    static bool endsToken(char c) {
        using namespace vardex::detail;
        return (byteKinds.of[static_cast<unsigned char>(c)] & (BLANK_BYTE | BYTE_FF)) != 0;
    }
    // The first LF, CR or 0xFF in [begin, end), or end.
    static const char* lineRunEnd(const char* begin, const char* end) {
        return vardex::detail::findAny(begin, end, '\n', '\r', '\xff');
    }
    void unreadEnd() { unreadChar(EOF_CODE); }

private:
    std::FILE* file;
    std::string name;
    int line;
    std::vector<int> pushedBack;
    int descriptor;        // the stream's descriptor; -1 when it has none (read through the library)
    char* block;           // owned; [next, end) not yet read
    // Pointers rather than indices: the fast paths use them as they are.
    char* next = block;
    char* end = block;
    bool ended;            // a read found the end of the input
    // The fast paths apply: open, the end not found, nothing on the stack.
    // One flag kept up to date, so that each read tests one byte.
    bool blockReady;

    // A pushed-back character goes into the block, just before the next
    // position, when it is a byte and the stack is empty (the next character
    // read is then the same); else onto the stack, which is read first.
    void pushBack(int c) {
        if (pushedBack.empty() && next > block && c >= 0 && c <= 255) {
            *--next = static_cast<char>(c);
            return;
        }
        pushedBack.push_back(c);
        blockReady = false;
    }

    // The next character, or the library's end of file. A closed source gives
    // the end. A read error (standard input opened for writing only, or a
    // folder) ends the run as a failure instead of passing for the end.
    int takeChar() {
        if (!pushedBack.empty()) {
            int c = pushedBack.back();
            pushedBack.pop_back();
            if (pushedBack.empty()) blockReady = file != nullptr && !ended;
            return c;
        }
        if (next == end && !refill()) return EOF;
        return static_cast<unsigned char>(*next++);
    }

    bool refill() {
        if (file == nullptr || ended) return false;
        long count;
        if (descriptor >= 0) {
            count = vardex::detail::readAvailable(descriptor, block, BLOCK_SIZE);
        } else {   // no descriptor: one character through the library
            const int c = std::getc(file);
            count = c == EOF ? (std::ferror(file) ? -1 : 0) : 1;
            if (count == 1) block[0] = static_cast<char>(c);
        }
        if (count < 0) vardex::detail::fail("FileInputStreamReader: unable to read (" + name + ")");
        next = block;
        end = block + count;
        if (count == 0) {
            ended = true;
            blockReady = false;
        }
        return count > 0;
    }
};

// A buffered source over a named file. Data is read in blocks of 1000000 bytes
// behind an area of the same size reserved for pushed-back characters; a mark
// per position says that it holds a pushed-back end of file.
//
// A block is loaded in pieces of PIECE_SIZE bytes as reading reaches them, so
// that the bytes just read from the file are still in the processor's cache
// when they are scanned; what a block holds, where, and when reading moves
// to the next one are the same as if it were read at once.
class BufferedFileInputStreamReader : public InputStreamReader {
public:
    static constexpr int BUFFER_SIZE = 2000000;
    static constexpr int MAX_UNREAD_COUNT = 1000000;
    static constexpr int PIECE_SIZE = 1 << 16;

    // The marks come zeroed from calloc, which leaves the pages untouched
    // until they are used (usually never).
    BufferedFileInputStreamReader(std::FILE* source, const std::string& sourceName)
        : file(source),
          buffer(new char[BUFFER_SIZE]),
          eofMarks(static_cast<bool*>(std::calloc(BUFFER_SIZE, sizeof(bool)))),
          next(buffer + MAX_UNREAD_COUNT),
          end(buffer + MAX_UNREAD_COUNT),
          name(sourceName),
          line(1) {
        if (eofMarks == nullptr) {
            delete[] buffer;
            throw std::bad_alloc();
        }
        blockReady = file != nullptr;
    }

    BufferedFileInputStreamReader(const BufferedFileInputStreamReader&) = delete;
    BufferedFileInputStreamReader& operator=(const BufferedFileInputStreamReader&) = delete;

    ~BufferedFileInputStreamReader() override {
        delete[] buffer;
        std::free(eofMarks);
    }

    // Makes the next position valid; false at the end of the file. A block not
    // yet full goes on with the next piece of the file behind it; a full one
    // is followed by a new block from position MAX_UNREAD_COUNT. When no byte
    // is left the buffer is empty again (position and end at MAX_UNREAD_COUNT),
    // as after reading an empty block.
    bool refill() {
        if (file == nullptr) vardex::detail::fail("BufferedFileInputStreamReader: file == NULL (" + name + ")");
        if (next < end) return true;
        const bool full = end == buffer + BUFFER_SIZE;
        char* const start = full ? buffer + MAX_UNREAD_COUNT : end;
        const std::size_t room = static_cast<std::size_t>(buffer + BUFFER_SIZE - start);
        const std::size_t wanted = std::min<std::size_t>(PIECE_SIZE, room);
        const std::size_t count = std::fread(start, 1, wanted, file);
        if (count < wanted && std::ferror(file))
            vardex::detail::fail("BufferedFileInputStreamReader: unable to read (" + name + ")");
        if (count == 0) {
            end = next = buffer + MAX_UNREAD_COUNT;
            return false;
        }
        end = start + count;
        if (full) next = buffer + MAX_UNREAD_COUNT;
        // Marks are set only by pushing back an end of file; until then they are all clear.
        if (eofPushedBack) std::fill(markAt(start), markAt(start) + count, false);
        return true;
    }

    int curChar() override {
        if (!refill() || *markAt(next)) return EOF_CODE;
        return static_cast<signed char>(*next);
    }

    int nextChar() override {
        if (!refill() || *markAt(next)) return EOF_CODE;
        char c = *next++;
        if (c == '\n') line++;
        return static_cast<signed char>(c);
    }

    // Refills first: moving past the end of a block without reading the next
    // one would let the next refill start that block over and lose the skip.
    // At the end of the file there is nothing to skip.
    void skipChar() override {
        if (!refill()) return;
        if (*next == '\n') line++;
        next++;
    }

    void unreadChar(int c) override {
        if (next == buffer) vardex::detail::fail("BufferedFileInputStreamReader::unreadChar(int): bufferPos < 0");
        next--;
        *markAt(next) = (c == EOF_CODE);
        if (c == EOF_CODE) {
            eofPushedBack = true;
            blockReady = false;
        }
        *next = static_cast<char>(c);
        if (c == '\n') line--;
    }

    std::string getName() override { return name; }

    bool eof() override { return !refill() || *markAt(next); }

    void close() override {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
            blockReady = false;
        }
    }

    int getLine() override { return line; }

    // ---- The block as the readers of InStream scan it, instead of making a
    // virtual call per character (the templates below this class). They apply
    // while the file is open and no end of file has ever been pushed back, so
    // that no position holds a mark.

    bool fastPathsApply() const { return blockReady; }
    // Makes the next position valid, refilling as nextChar does; false at the end of the file.
    [[gnu::always_inline]] bool fill() { return inBlock() || refill(); }
    const char* at() const { return next; }
    const char* blockEnd() const { return end; }
    void moveTo(const char* p) { next = const_cast<char*>(p); }   // p lies in the buffer
    void newLine() { line++; }
    int currentLine() const { return line; }
    // Every byte but a blank belongs to a token here, 0xFF included.
    static bool endsToken(char c) { return vardex::detail::isBlankByte(c); }
    // The first LF or CR in [begin, end), or end.
    static const char* lineRunEnd(const char* begin, const char* end) {
        return vardex::detail::findAny(begin, end, '\n', '\r', '\n');
    }
    void unreadEnd() { unreadChar(EOF_CODE); }

private:
    std::FILE* file;
    char* buffer;
    bool* eofMarks;
    // The next position and the end of the valid data, as pointers into
    // buffer (the fast paths use them as they are).
    char* next;
    char* end;
    std::string name;
    int line;
    bool eofPushedBack = false;   // once set, the fast paths step aside for good
    bool blockReady = false;      // the file is open and eofPushedBack is clear

    bool inBlock() const { return next < end; }
    // The end-of-file mark of a position of the buffer.
    bool* markAt(const char* position) const { return eofMarks + (position - buffer); }
};

namespace vardex::detail {

// ---- Scanning the block of a file source (either of the two above). Each
// operation does exactly what the loop of single-character calls it replaces
// does: the same refills at the same moments, and the same position, pushed-back
// characters and line count afterwards. The caller makes sure that the
// source's fastPathsApply() holds.

// while (isBlank(curChar())) skipChar();
template <typename Source>
void scanBlanks(Source& source) {
    while (source.fill()) {
        const char* p = source.at();
        const char* end = source.blockEnd();
        for (; p != end && isBlankByte(*p); p++)
            if (*p == '\n') source.newLine();
        source.moveTo(p);
        if (p != end) return;
    }
}

// Whether a character that may start a token comes next (refilling as
// nextChar does), that is whether scanToken may start here.
template <typename Source>
bool atToken(Source& source) {
    return source.fill() && !Source::endsToken(*source.at());
}

// The token loop of InStream::readWordTo, from the token's first character:
// takes characters until one that ends a token or the end of the input. The
// character that ends the token stays unread (reading it and pushing it back
// changes nothing); the end of the input is pushed back, as the loop does.
// Stops as soon as the token is longer than limit, holding limit + 1 characters.
template <typename Source>
void scanToken(Source& source, std::string& token, std::size_t limit) {
    token.clear();
    for (;;) {
        const char* begin = source.at();
        const char* end = source.blockEnd();
        const char* stop = begin;
        while (stop != end && !Source::endsToken(*stop)) stop++;
        std::size_t count = static_cast<std::size_t>(stop - begin);
        const bool tooLong = count > limit - token.size();
        if (tooLong) count = limit - token.size() + 1;
        token.append(begin, count);
        source.moveTo(begin + count);
        if (tooLong || stop != end) return;
        if (!source.fill()) {
            source.unreadEnd();
            return;
        }
    }
}

// The plain characters (those that do not end a line run: CR, LF, and on
// standard input the byte 0xFF) that follow in the current block, appended to
// text as the line loop of InStream::readStringTo appends them one by one.
// The rest, and the ends of the block and the input, are left to that loop.
// Returns whether any character was taken.
template <typename Source>
bool scanLineRun(Source& source, std::string& text) {
    const char* begin = source.at();
    const char* stop = Source::lineRunEnd(begin, source.blockEnd());
    if (stop == begin) return false;
    text.append(begin, static_cast<std::size_t>(stop - begin));
    source.moveTo(stop);
    return true;
}

// A line end, consumed as eoln consumes it, when it lies whole in the block
// and eoln finds it: LF or CR LF when lenient, the strict line end when strict
// (platform.h). In every other case nothing is consumed and the result
// is false: eoln then decides character by character.
template <typename Source>
bool scanLineEnd(Source& source, bool strict) {
    const char* p = source.at();
    const char* end = source.blockEnd();
    if (p == end) return false;
    std::size_t length;
    if (*p == '\n') {
        if (strict && !strictLineEndIsLf) return false;
        length = 1;
    } else if (*p == '\r' && p + 1 != end && p[1] == '\n') {
        if (strict && strictLineEndIsLf) return false;
        length = 2;
    } else {
        return false;
    }
    source.moveTo(p + length);
    source.newLine();
    return true;
}

}  // namespace vardex::detail

inline InStream::InStream(const InStream& base, std::string content)
    : reader(new StringInputStreamReader(content)),
      name("based on " + base.name),
      mode(base.mode),
      opened(true),
      standardFile(false),
      strict(base.strict) {}

namespace vardex::detail {
// Size of a file by seeking to its end; -1 when it cannot be positioned (a pipe).
inline long fileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
    long start = std::ftell(file);
    return start < 0 ? -1 : end - start;
}
}  // namespace vardex::detail

inline void InStream::init(std::string fileName, TMode streamMode) {
    // A source bound before is released, not leaked.
    close();
    opened = false;
    name = fileName;
    standardFile = false;
    mode = streamMode;
    if (std::FILE* file = std::fopen(fileName.c_str(), "r")) {
        long size = vardex::detail::fileSize(file);
        std::fclose(file);
        if (size >= 0 && static_cast<std::size_t>(size) > maxFileSize)
            // Both numbers in full: a file of 2 GiB or more must not be shown with a wrapped size.
            quitf(_pe, "File size exceeds %llu bytes, size is %ld", static_cast<unsigned long long>(maxFileSize), size);
    }
    reset(nullptr);
}

// Binds the stream to a FILE* it then owns: unbuffered, and bound once. Binding
// it again while it is open fails like a second reset, instead of leaving the
// first source behind. Only the standard streams are meant to be bound this
// way; any other FILE* is read the same way (named "untitled") rather than
// dropped in favour of a file of that name.
inline void InStream::init(std::FILE* f, TMode streamMode) {
    if (opened && standardFile) quit(_fail, "Can't reset standard handle");
    close();
    opened = false;
    name = "untitled";
    mode = streamMode;
    if (f == stdin) name = "stdin";
    if (f == stdout) name = "stdout";
    if (f == stderr) name = "stderr";
    standardFile = true;
    reset(f);
}

inline void InStream::reset(std::FILE* file) {
    if (opened && standardFile) quit(_fail, "Can't reset standard handle");
    if (opened) close();
    if (!standardFile) {
        file = std::fopen(name.c_str(), "rb");
        if (file == nullptr) {
            if (mode == _output) quits(_pe, "Output file not found: \"" + name + "\"");
            if (mode == _answer) quits(_fail, "Answer file not found: \"" + name + "\"");
        }
    }
    bufferedReader = nullptr;
    standardReader = nullptr;
    if (file != nullptr) {
        opened = true;
        vardex::detail::setBinary(file);
        // Storage of its own for the token copies of the fast paths: a short
        // string held in place takes a longer way through them.
        tokenBuffer.reserve(32);
        if (standardFile)
            reader = standardReader = new FileInputStreamReader(file, name);
        else
            reader = bufferedReader = new BufferedFileInputStreamReader(file, name);
    } else {
        opened = false;
        reader = nullptr;
    }
}

// Calls scan with the stream's file source when its block may be scanned
// directly (the buffered named file or the standard stream, still the stream's
// source, fastPathsApply() holding) and returns what it returns; returns false
// without calling it otherwise.
namespace vardex::detail {

template <typename Scan>
[[gnu::always_inline]] inline bool withBlock(InStream& stream, Scan&& scan) {
    // Standard input first: a validator's strict loop has less room to spare
    // than a checker's.
    FileInputStreamReader* standard = stream.standardReader;
    if (standard != nullptr && standard == stream.reader && standard->fastPathsApply()) return scan(*standard);
    BufferedFileInputStreamReader* buffered = stream.bufferedReader;
    if (buffered != nullptr && buffered == stream.reader && buffered->fastPathsApply()) return scan(*buffered);
    return false;
}

inline bool skipBlanksFast(InStream& stream) {
    return withBlock(stream, [](auto& source) {
        scanBlanks(source);
        return true;
    });
}

// Pushes back a character code as it is (EOF_CODE included).
inline void unread(InStream& stream, int c) {
    if (stream.reader != nullptr) stream.reader->unreadChar(c);
}

inline void recordLine(InStream& stream) {
    if (stream.reader != nullptr) stream.lastLine = stream.reader->getLine();
}

}  // namespace vardex::detail

// Lenient: LF, CR LF and the end of the file end a line (a lone CR does not).
// Strict: exactly the strict line end, LF alone or CR LF (platform.h). A line end found is consumed.
inline bool InStream::eoln() {
    using namespace vardex::detail;
    if (!strict && reader == nullptr) return true;
    if (withBlock(*this, [&](auto& source) { return scanLineEnd(source, strict); })) return true;
    int c = nextChar();
    if (!strict) {
        if (c == EOF_CODE || c == '\n') return true;
        if (c == '\r') {
            int after = nextChar();
            if (after == '\n') return true;
            unread(*this, after);
        }
        unread(*this, c);
        return false;
    }
    if constexpr (strictLineEndIsLf) {
        if (c == '\n') return true;
        unread(*this, c);
        return false;
    } else {
        if (c != '\r') {
            unread(*this, c);
            return false;
        }
        int after = nextChar();
        if (after == '\n') return true;
        unread(*this, after);
        unread(*this, '\r');
        return false;
    }
}

// Skips spaces and tabs (they stay consumed), then tests for a line end.
inline bool InStream::seekEoln() {
    if (!strict && reader == nullptr) return true;
    int c;
    do {
        c = nextChar();
    } while (c == ' ' || c == '\t');
    vardex::detail::unread(*this, c);
    return eoln();
}

namespace vardex::detail {
[[gnu::noinline]] inline void readEolnSlow(InStream& stream) {
    recordLine(stream);
    if (!stream.eoln()) stream.quit(_pe, "Expected EOLN");
}
}  // namespace vardex::detail

// A line end that lies whole in the block of a file source is taken there,
// with the line it ends recorded as the general path records it.
inline void InStream::readEoln() {
    using namespace vardex::detail;
    const bool taken = withBlock(*this, [&](auto& source) {
        const int line = source.currentLine();
        if (!scanLineEnd(source, strict)) return false;
        lastLine = line;
        return true;
    });
    if (!taken) readEolnSlow(*this);
}

inline void InStream::readEof() {
    vardex::detail::recordLine(*this);
    if (!eof()) quit(_pe, "Expected EOF");
    if (VardexFinalizeGuard::alive && this == &inf) vardexFinalizeGuard.readEofCalls++;
}

namespace vardex::detail {
// The general path of readChar(c), out of line so that the block path inlines.
[[gnu::noinline]] inline char readCharSlow(InStream& stream, char c) {
    recordLine(stream);
    int found = stream.nextChar();
    if (static_cast<char>(found) == c) return c;
    if (found == '\r' || found == '\n')
        stream.quit(_pe,
                    ("Unexpected character #" + vtos(found) + ", but '" + std::string(1, c) + "' expected").c_str());
    stream.quit(_pe, ("Unexpected character '" + std::string(1, static_cast<char>(found)) + "', but '" +
                      std::string(1, c) + "' expected").c_str());
}
}  // namespace vardex::detail

inline char InStream::readChar(char c) {
    // The expected character next in the block of a file source is taken at once.
    const bool taken = vardex::detail::withBlock(*this, [&](auto& source) {
        if (!source.fill() || *source.at() != c) return false;
        lastLine = source.currentLine();
        source.moveTo(source.at() + 1);
        if (c == '\n') source.newLine();
        return true;
    });
    if (taken) return c;
    return vardex::detail::readCharSlow(*this, c);
}

inline char InStream::readSpace() { return readChar(' '); }
