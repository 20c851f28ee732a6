// Token and line reading.
#pragma once

#include "sources.h"

// A token is a maximal run of non-blank characters. Lenient streams skip the
// blanks before it; strict streams demand that it starts right here. The
// character after the token is pushed back, so a line end stays unread.
inline void InStream::readWordTo(std::string& result) {
    if (!strict) skipBlanks();
    __vardex_recordLine(*this);
    int c = nextChar();
    if (c == EOF_CODE) quit(_unexpected_eof, "Unexpected end of file - token expected");
    if (__vardex_isBlank(c)) quit(_pe, "Unexpected white-space - token expected");
    result.clear();
    do {
        result += static_cast<char>(c);
        if (result.length() > maxTokenLength)
            quitf(_pe, "Length of token exceeds %d, token is '%s...'", static_cast<int>(maxTokenLength),
                  __vardex_part(result).c_str());
        c = nextChar();
    } while (c != EOF_CODE && !__vardex_isBlank(c));
    __vardex_unread(*this, c);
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
template <typename T, typename ReadOne>
std::vector<T> __vardex_readArray(InStream& stream, const char* function, int size, int indexBase, bool spaced,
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
