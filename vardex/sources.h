// Character sources (a string, an unbuffered standard stream, a buffered named
// file), binding a stream to a file or to standard input, and character-level
// reading: line ends in lenient and strict mode, demanded characters, demanded
// end of line and end of file.
//
// Strict line ends are CR LF. A program that defines VARDEX_STRICT_LF before
// including vardex.h demands LF alone instead (files written on this platform);
// nothing else about strict reading changes.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"
#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "guard.h"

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
        if (pos == 0) __vardex_fail("FileFileInputStreamReader::unreadChar(int): pos == 0.");
        pos--;
        if (pos < text.length()) text[pos] = static_cast<char>(c);
    }

    std::string getName() override { return __vardex_part(text); }
    bool eof() override { return pos >= text.length(); }
    void close() override {}
    int getLine() override { return -1; }

private:
    std::string text;
    std::size_t pos;   // may pass the end of text
};

// An unbuffered source over a standard stream, one getc at a time, with an
// unbounded stack of pushed-back characters.
class FileInputStreamReader : public InputStreamReader {
public:
    FileInputStreamReader(std::FILE* source, const std::string& sourceName)
        : file(source), name(sourceName), line(1) {}

    int curChar() override {
        if (file == nullptr || std::feof(file)) return EOF_CODE;
        int c = takeChar();
        pushedBack.push_back(c);
        return c == EOF ? EOF_CODE : c;
    }

    int nextChar() override {
        if (file == nullptr || std::feof(file)) return EOF_CODE;
        int c = takeChar();
        if (c == '\n') line++;
        return c == EOF ? EOF_CODE : c;
    }

    void skipChar() override {
        if (takeChar() == '\n') line++;
    }

    void unreadChar(int c) override {
        if (c == '\n') line--;
        pushedBack.push_back(c);
    }

    std::string getName() override { return name; }

    bool eof() override {
        if (file == nullptr || std::feof(file)) return true;
        int c = nextChar();
        if (c == EOF_CODE) return true;
        unreadChar(c);
        return false;
    }

    void close() override {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
    }

    int getLine() override { return line; }

private:
    std::FILE* file;
    std::string name;
    int line;
    std::vector<int> pushedBack;

    // A closed source gives the library's end of file. A read error (standard
    // input opened for writing only, or a folder) ends the run as a failure
    // instead of passing for the end of the input.
    int takeChar() {
        if (pushedBack.empty()) {
            if (file == nullptr) return EOF;
            const int c = std::getc(file);
            if (c == EOF && std::ferror(file)) __vardex_fail("FileInputStreamReader: unable to read (" + name + ")");
            return c;
        }
        int c = pushedBack.back();
        pushedBack.pop_back();
        return c;
    }
};

// A buffered source over a named file. Data is read in blocks of 1000000 bytes
// behind an area of the same size reserved for pushed-back characters; a mark
// per position says that it holds a pushed-back end of file.
class BufferedFileInputStreamReader : public InputStreamReader {
public:
    static constexpr int BUFFER_SIZE = 2000000;
    static constexpr int MAX_UNREAD_COUNT = 1000000;

    BufferedFileInputStreamReader(std::FILE* source, const std::string& sourceName)
        : file(source),
          buffer(new char[BUFFER_SIZE]),
          eofMarks(new bool[BUFFER_SIZE]()),
          bufferPos(MAX_UNREAD_COUNT),
          bufferEnd(MAX_UNREAD_COUNT),
          name(sourceName),
          line(1) {}

    BufferedFileInputStreamReader(const BufferedFileInputStreamReader&) = delete;
    BufferedFileInputStreamReader& operator=(const BufferedFileInputStreamReader&) = delete;

    ~BufferedFileInputStreamReader() override {
        delete[] buffer;
        delete[] eofMarks;
    }

    // Makes the next position valid; false at the end of the file.
    bool refill() {
        if (file == nullptr) __vardex_fail("BufferedFileInputStreamReader: file == NULL (" + name + ")");
        if (bufferPos < static_cast<int>(bufferEnd)) return true;
        std::size_t count = std::fread(buffer + MAX_UNREAD_COUNT, 1, BUFFER_SIZE - MAX_UNREAD_COUNT, file);
        if (count < static_cast<std::size_t>(BUFFER_SIZE - MAX_UNREAD_COUNT) && std::ferror(file))
            __vardex_fail("BufferedFileInputStreamReader: unable to read (" + name + ")");
        bufferEnd = MAX_UNREAD_COUNT + count;
        bufferPos = MAX_UNREAD_COUNT;
        std::fill(eofMarks + MAX_UNREAD_COUNT, eofMarks + MAX_UNREAD_COUNT + count, false);
        return count > 0;
    }

    int curChar() override {
        if (!refill() || eofMarks[bufferPos]) return EOF_CODE;
        return static_cast<signed char>(buffer[bufferPos]);
    }

    int nextChar() override {
        if (!refill() || eofMarks[bufferPos]) return EOF_CODE;
        char c = buffer[bufferPos++];
        if (c == '\n') line++;
        return static_cast<signed char>(c);
    }

    // Refills first: moving past the end of a block without reading the next
    // one would let the next refill start that block over and lose the skip.
    // At the end of the file there is nothing to skip.
    void skipChar() override {
        if (!refill()) return;
        if (buffer[bufferPos] == '\n') line++;
        bufferPos++;
    }

    void unreadChar(int c) override {
        bufferPos--;
        if (bufferPos < 0) __vardex_fail("BufferedFileInputStreamReader::unreadChar(int): bufferPos < 0");
        eofMarks[bufferPos] = (c == EOF_CODE);
        if (c == EOF_CODE) eofPushedBack = true;
        buffer[bufferPos] = static_cast<char>(c);
        if (c == '\n') line--;
    }

    std::string getName() override { return name; }

    bool eof() override { return !refill() || eofMarks[bufferPos]; }

    void close() override {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
    }

    int getLine() override { return line; }

    // ---- Fast paths, added for the token, number and line readers of InStream.
    // Each one does exactly what the loop of single-character calls it replaces
    // does (the same refills at the same moments, the same position, marks and
    // line count afterwards), but scans the buffer directly instead of making a
    // virtual call per character. They apply while the file is open and no end
    // of file has ever been pushed back, so that no position holds a mark.

    bool fastPathsApply() const { return file != nullptr && !eofPushedBack; }

    // while (isBlank(curChar())) skipChar();
    void skipBlanks() {
        for (;;) {
            if (!inBlock() && !refill()) return;
            const char c = buffer[bufferPos];
            if (!isBlank(c)) return;
            if (c == '\n') line++;
            bufferPos++;
        }
    }

    // Whether a real character that is not a blank comes next (refilling as
    // nextChar does), that is whether readToken may start here.
    bool atToken() { return (inBlock() || refill()) && !isBlank(buffer[bufferPos]); }

    // The token loop of InStream::readWordTo, from the token's first character:
    // takes characters until a blank or the end of the file. The blank that ends
    // the token stays unread (reading it and pushing it back changes nothing);
    // the end of the file is pushed back, as the loop does. Stops as soon as the
    // token is longer than limit, holding limit + 1 characters.
    void readToken(std::string& token, std::size_t limit) {
        token.clear();
        for (;;) {
            const char* begin = buffer + bufferPos;
            const char* end = buffer + bufferEnd;
            const char* stop = begin;
            while (stop != end && !isBlank(*stop)) stop++;
            std::size_t count = static_cast<std::size_t>(stop - begin);
            const bool tooLong = count > limit - token.size();
            if (tooLong) count = limit - token.size() + 1;
            token.append(begin, count);
            bufferPos += static_cast<int>(count);
            if (tooLong || stop != end) return;
            if (!refill()) {
                unreadChar(EOF_CODE);
                return;
            }
        }
    }

    // The plain characters (neither CR nor LF) that follow in the current block,
    // appended to text as the line loop of InStream::readStringTo appends them
    // one by one. CR, LF and the ends of the block and the file are left to that
    // loop. Returns whether any character was taken.
    bool readLineRun(std::string& text) {
        const char* begin = buffer + bufferPos;
        const char* end = buffer + bufferEnd;
        const char* stop = begin;
        while (stop < end && *stop != '\n' && *stop != '\r') stop++;
        if (stop <= begin) return false;
        text.append(begin, static_cast<std::size_t>(stop - begin));
        bufferPos += static_cast<int>(stop - begin);
        return true;
    }

private:
    std::FILE* file;
    char* buffer;
    bool* eofMarks;
    int bufferPos;
    std::size_t bufferEnd;
    std::string name;
    int line;
    bool eofPushedBack = false;   // once set, the fast paths step aside for good

    bool inBlock() const { return bufferPos < static_cast<int>(bufferEnd); }
    static bool isBlank(char c) { return c <= ' ' && (c == ' ' || c == '\n' || c == '\r' || c == '\t'); }
};

inline InStream::InStream(const InStream& base, std::string content)
    : reader(new StringInputStreamReader(content)),
      name("based on " + base.name),
      mode(base.mode),
      opened(true),
      standardFile(false),
      strict(base.strict) {}

// Size of a file by seeking to its end; -1 when it cannot be positioned (a pipe).
inline long __vardex_fileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
    long start = std::ftell(file);
    return start < 0 ? -1 : end - start;
}

inline void InStream::init(std::string fileName, TMode streamMode) {
    // A source bound before is released, not leaked.
    close();
    opened = false;
    name = fileName;
    standardFile = false;
    mode = streamMode;
    if (std::FILE* file = std::fopen(fileName.c_str(), "r")) {
        long size = __vardex_fileSize(file);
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
    if (file != nullptr) {
        opened = true;
        __vardex_set_binary(file);
        if (standardFile)
            reader = new FileInputStreamReader(file, name);
        else
            reader = bufferedReader = new BufferedFileInputStreamReader(file, name);
    } else {
        opened = false;
        reader = nullptr;
    }
}

// The stream's buffered file source when its fast paths apply, else null.
inline BufferedFileInputStreamReader* __vardex_fastSource(InStream& stream) {
    BufferedFileInputStreamReader* source = stream.bufferedReader;
    return source != nullptr && source == stream.reader && source->fastPathsApply() ? source : nullptr;
}

inline bool __vardex_skipBlanksFast(InStream& stream) {
    BufferedFileInputStreamReader* source = __vardex_fastSource(stream);
    if (source == nullptr) return false;
    source->skipBlanks();
    return true;
}

// Pushes back a character code as it is (EOF_CODE included).
inline void __vardex_unread(InStream& stream, int c) {
    if (stream.reader != nullptr) stream.reader->unreadChar(c);
}

inline void __vardex_recordLine(InStream& stream) {
    if (stream.reader != nullptr) stream.lastLine = stream.reader->getLine();
}

// Lenient: LF, CR LF and the end of the file end a line (a lone CR does not).
// Strict: exactly CR LF (LF alone with VARDEX_STRICT_LF). A line end found is consumed.
inline bool InStream::eoln() {
    if (!strict && reader == nullptr) return true;
    int c = nextChar();
    if (!strict) {
        if (c == EOF_CODE || c == '\n') return true;
        if (c == '\r') {
            int after = nextChar();
            if (after == '\n') return true;
            __vardex_unread(*this, after);
        }
        __vardex_unread(*this, c);
        return false;
    }
#ifdef VARDEX_STRICT_LF
    if (c == '\n') return true;
    __vardex_unread(*this, c);
    return false;
#else
    if (c != '\r') {
        __vardex_unread(*this, c);
        return false;
    }
    int after = nextChar();
    if (after == '\n') return true;
    __vardex_unread(*this, after);
    __vardex_unread(*this, '\r');
    return false;
#endif
}

// Skips spaces and tabs (they stay consumed), then tests for a line end.
inline bool InStream::seekEoln() {
    if (!strict && reader == nullptr) return true;
    int c;
    do {
        c = nextChar();
    } while (c == ' ' || c == '\t');
    __vardex_unread(*this, c);
    return eoln();
}

inline void InStream::readEoln() {
    __vardex_recordLine(*this);
    if (!eoln()) quit(_pe, "Expected EOLN");
}

inline void InStream::readEof() {
    __vardex_recordLine(*this);
    if (!eof()) quit(_pe, "Expected EOF");
    if (VardexFinalizeGuard::alive && this == &inf) vardexFinalizeGuard.readEofCalls++;
}

inline char InStream::readChar(char c) {
    __vardex_recordLine(*this);
    int found = nextChar();
    if (static_cast<char>(found) == c) return c;
    if (found == '\r' || found == '\n')
        quit(_pe, ("Unexpected character #" + vtos(found) + ", but '" + std::string(1, c) + "' expected").c_str());
    quit(_pe, ("Unexpected character '" + std::string(1, static_cast<char>(found)) + "', but '" + std::string(1, c) +
               "' expected").c_str());
}

inline char InStream::readSpace() { return readChar(' '); }
