// Token and line reading.
#pragma once

#include <string>
#include <vector>

#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "pattern.h"
#include "sources.h"

namespace vardex::detail {
[[noreturn]] inline void tokenTooLong(InStream& stream, const std::string& token) {
    stream.quitf(_pe, "Length of token exceeds %d, token is '%s...'", static_cast<int>(stream.maxTokenLength),
                 part(token).c_str());
}
}  // namespace vardex::detail

// A token is a maximal run of non-blank characters. Lenient streams skip the
// blanks before it; strict streams demand that it starts right here. The
// character after the token is pushed back, so a line end stays unread.
inline void InStream::readWordTo(std::string& result) {
    using namespace vardex::detail;
    if (!strict) skipBlanks();
    recordLine(*this);
    // A file source hands over the token from its block in one scan; an end of
    // the input or a blank where the token should start, and the string
    // source, go through the loop below.
    const bool scanned = withBlock(*this, [&](auto& source) {
        if (!atToken(source)) return false;
        scanToken(source, result, maxTokenLength);
        return true;
    });
    if (scanned) {
        if (result.length() > maxTokenLength) tokenTooLong(*this, result);
        return;
    }
    int c = nextChar();
    if (c == EOF_CODE) quit(_unexpected_eof, "Unexpected end of file - token expected");
    if (isBlank(c)) quit(_pe, "Unexpected white-space - token expected");
    result.clear();
    do {
        result += static_cast<char>(c);
        if (result.length() > maxTokenLength) tokenTooLong(*this, result);
        c = nextChar();
    } while (c != EOF_CODE && !isBlank(c));
    unread(*this, c);
}

inline void InStream::readTokenTo(std::string& result) { readWordTo(result); }

inline std::string InStream::readWord() {
    readWordTo(tokenBuffer);
    return tokenBuffer;
}

inline std::string InStream::readToken() { return readWord(); }

// The array readers' common scheme: the size checks named after the reader,
// elementIndex numbering the elements from indexBase for their messages, and in
// strict mode exactly one SPACE between two elements when `spaced`.
namespace vardex::detail {

template <typename T, typename ReadOne>
std::vector<T> readArray(InStream& stream, const char* function, int size, int indexBase, bool spaced,
                                  ReadOne readOne) {
    if (size < 0) stream.quit(_fail, (std::string(function) + ": size should be non-negative.").c_str());
    if (size > 100000000) stream.quit(_fail, (std::string(function) + ": size should be at most 100000000.").c_str());
    // Grown as elements arrive, so a huge declared size costs memory only
    // for the elements the file really holds.
    std::vector<T> result;
    stream.elementIndex = indexBase;
    for (int i = 0; i < size; i++) {
        result.push_back(readOne());
        // Wraps instead of overflowing when indexBase + size passes the int range.
        stream.elementIndex = static_cast<int>(static_cast<unsigned>(stream.elementIndex) + 1u);
        if (spaced && stream.strict && i + 1 < size) stream.readSpace();
    }
    stream.elementIndex = InStream::NO_ELEMENT_INDEX;
    return result;
}

// The pattern forms. A token that does not match is a wrong answer (a failure
// of the tools on inf and ans). Only readWord names array elements.
inline void tokenMismatch(InStream& stream, const std::string& token, const pattern& p,
                          const std::string& variableName, bool asElement) {
    const std::string quoted = "\"" + part(token) + "\"";
    const std::string tail = "doesn't correspond to pattern \"" + p.src() + "\"";
    std::string message;
    if (asElement && stream.elementIndex != InStream::NO_ELEMENT_INDEX) {
        const std::string index = vtos(stream.elementIndex);
        if (variableName.empty())
            message = "Token element [index=" + index + "] equals to " + quoted + " " + tail;
        else
            message = "Token element " + variableName + "[" + index + "] equals to " + quoted + ", " + tail;
    } else if (variableName.empty()) {
        message = "Token " + quoted + " " + tail;
    } else {
        message = "Token parameter [name=" + variableName + "] equals to " + quoted + ", " + tail;
    }
    stream.quit(_wa, message.c_str());
}

}  // namespace vardex::detail

inline void InStream::readWordTo(std::string& result, const pattern& p, const std::string& variableName) {
    readWordTo(result);
    if (!p.matches(result)) vardex::detail::tokenMismatch(*this, result, p, variableName, false);
}

inline void InStream::readWordTo(std::string& result, const std::string& ptrn, const std::string& variableName) {
    readWordTo(result, pattern(ptrn), variableName);
}

inline void InStream::readTokenTo(std::string& result, const pattern& p, const std::string& variableName) {
    readWordTo(result, p, variableName);
}

inline void InStream::readTokenTo(std::string& result, const std::string& ptrn, const std::string& variableName) {
    readWordTo(result, ptrn, variableName);
}

inline std::string InStream::readWord(const pattern& p, const std::string& variableName) {
    readWordTo(tokenBuffer);
    if (!p.matches(tokenBuffer)) vardex::detail::tokenMismatch(*this, tokenBuffer, p, variableName, true);
    return tokenBuffer;
}

inline std::string InStream::readWord(const std::string& ptrn, const std::string& variableName) {
    return readWord(pattern(ptrn), variableName);
}

inline std::string InStream::readToken(const pattern& p, const std::string& variableName) {
    return readWord(p, variableName);
}

inline std::string InStream::readToken(const std::string& ptrn, const std::string& variableName) {
    return readWord(ptrn, variableName);
}

inline std::vector<std::string> InStream::readWords(int size, int indexBase) {
    return vardex::detail::readArray<std::string>(*this, "readWords", size, indexBase, true,
                                                  [this] { return readWord(); });
}

inline std::vector<std::string> InStream::readWords(int size, const pattern& p, const std::string& variablesName,
                                                    int indexBase) {
    return vardex::detail::readArray<std::string>(*this, "readWords", size, indexBase, true,
                                           [&] { return readWord(p, variablesName); });
}

// A pattern given as text is built once, before the size checks and the elements.
inline std::vector<std::string> InStream::readWords(int size, const std::string& ptrn,
                                                    const std::string& variablesName, int indexBase) {
    return readWords(size, pattern(ptrn), variablesName, indexBase);
}

inline std::vector<std::string> InStream::readTokens(int size, int indexBase) {
    return vardex::detail::readArray<std::string>(*this, "readTokens", size, indexBase, true,
                                                  [this] { return readWord(); });
}

inline std::vector<std::string> InStream::readTokens(int size, const pattern& p, const std::string& variablesName,
                                                     int indexBase) {
    return vardex::detail::readArray<std::string>(*this, "readTokens", size, indexBase, true,
                                           [&] { return readWord(p, variablesName); });
}

inline std::vector<std::string> InStream::readTokens(int size, const std::string& ptrn,
                                                     const std::string& variablesName, int indexBase) {
    return readTokens(size, pattern(ptrn), variablesName, indexBase);
}

// A line is everything before the next LF, CR LF or end of file. A CR is
// dropped except as the second of two in a row. Strict streams then demand the
// line end (readEoln); lenient ones consume it when there is one.
inline void InStream::readStringTo(std::string& result) {
    using namespace vardex::detail;
    if (reader == nullptr) quit(_pe, "Expected line");
    result.clear();
    for (;;) {
        // A file source hands over the plain characters of its block at once,
        // and the line end after them when it is there; the steps below take
        // the rest one by one.
        const bool ended = withBlock(*this, [&](auto& source) {
            if (scanLineRun(source, result)) lastLine = source.currentLine();
            const int line = source.currentLine();
            if (!scanLineEnd(source, strict)) return false;
            if (strict) lastLine = line;   // as readEoln records it
            return true;
        });
        if (ended) return;
        int c = reader->curChar();
        if (c == '\n' || c == EOF_CODE) break;
        if (c == '\r') {
            reader->nextChar();
            const int after = reader->curChar();
            if (after == '\n') {
                reader->unreadChar('\r');
                break;
            }
            if (after == EOF_CODE) break;
        }
        lastLine = reader->getLine();
        result += static_cast<char>(reader->nextChar());
    }
    if (strict)
        readEoln();
    else
        eoln();
}

inline void InStream::readLineTo(std::string& result) { readStringTo(result); }

inline std::string InStream::readString() {
    readStringTo(tokenBuffer);
    return tokenBuffer;
}

inline std::string InStream::readLine() { return readString(); }

// Every line form with a pattern names the array element when one is being read.
inline void InStream::readStringTo(std::string& result, const pattern& p, const std::string& variableName) {
    readStringTo(result);
    if (p.matches(result)) return;
    const std::string quoted = "\"" + vardex::detail::part(result) + "\"";
    const std::string tail = "doesn't correspond to pattern \"" + p.src() + "\"";
    std::string message;
    if (elementIndex != NO_ELEMENT_INDEX) {
        const std::string index = vtos(elementIndex);
        if (variableName.empty())
            message = "Line element [index=" + index + "] equals to " + quoted + " " + tail;
        else
            message = "Line element " + variableName + "[" + index + "] equals to " + quoted + ", " + tail;
    } else if (variableName.empty()) {
        message = "Line " + quoted + " " + tail;
    } else {
        message = "Line [name=" + variableName + "] equals to " + quoted + ", " + tail;
    }
    quit(_wa, message.c_str());
}

inline void InStream::readStringTo(std::string& result, const std::string& ptrn, const std::string& variableName) {
    readStringTo(result, pattern(ptrn), variableName);
}

inline void InStream::readLineTo(std::string& result, const pattern& p, const std::string& variableName) {
    readStringTo(result, p, variableName);
}

inline void InStream::readLineTo(std::string& result, const std::string& ptrn, const std::string& variableName) {
    readStringTo(result, ptrn, variableName);
}

inline std::string InStream::readString(const pattern& p, const std::string& variableName) {
    readStringTo(tokenBuffer, p, variableName);
    return tokenBuffer;
}

inline std::string InStream::readString(const std::string& ptrn, const std::string& variableName) {
    return readString(pattern(ptrn), variableName);
}

inline std::string InStream::readLine(const pattern& p, const std::string& variableName) {
    return readString(p, variableName);
}

inline std::string InStream::readLine(const std::string& ptrn, const std::string& variableName) {
    return readString(ptrn, variableName);
}

inline std::vector<std::string> InStream::readStrings(int size, int indexBase) {
    return vardex::detail::readArray<std::string>(*this, "readStrings", size, indexBase, false, [this] {
        std::string line;
        readStringTo(line);
        return line;
    });
}

inline std::vector<std::string> InStream::readStrings(int size, const pattern& p, const std::string& variablesName,
                                                      int indexBase) {
    return vardex::detail::readArray<std::string>(*this, "readStrings", size, indexBase, false, [&] {
        std::string line;
        readStringTo(line, p, variablesName);
        return line;
    });
}

inline std::vector<std::string> InStream::readStrings(int size, const std::string& ptrn,
                                                      const std::string& variablesName, int indexBase) {
    return readStrings(size, pattern(ptrn), variablesName, indexBase);
}

inline std::vector<std::string> InStream::readLines(int size, int indexBase) {
    return vardex::detail::readArray<std::string>(*this, "readLines", size, indexBase, false, [this] {
        std::string line;
        readStringTo(line);
        return line;
    });
}

inline std::vector<std::string> InStream::readLines(int size, const pattern& p, const std::string& variablesName,
                                                    int indexBase) {
    return vardex::detail::readArray<std::string>(*this, "readLines", size, indexBase, false, [&] {
        std::string line;
        readStringTo(line, p, variablesName);
        return line;
    });
}

inline std::vector<std::string> InStream::readLines(int size, const std::string& ptrn,
                                                    const std::string& variablesName, int indexBase) {
    return readLines(size, pattern(ptrn), variablesName, indexBase);
}

inline void InStream::nextLine() { readStringTo(tokenBuffer); }
