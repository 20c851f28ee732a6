// The input stream object: the abstract character source, the stream's role,
// fields and limits, the three global streams, and the blank/end-of-input tests.
// The reading operations are defined in sources.h, tokens.h and numbers.h; the
// verdict routines in termination.h.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "verdicts.h"
#include "format.h"

// Sources hand out characters as int; the end of the input is 255, not -1.
const int EOF_CODE = 255;

class pattern;
class BufferedFileInputStreamReader;
class FileInputStreamReader;

// A character source. The operations are virtual in this slot order.
class InputStreamReader {
public:
    virtual int curChar() = 0;
    virtual int nextChar() = 0;
    virtual void skipChar() = 0;
    virtual void unreadChar(int c) = 0;
    virtual std::string getName() = 0;
    virtual bool eof() = 0;
    virtual void close() = 0;
    virtual int getLine() = 0;
    virtual ~InputStreamReader() = default;
};

class InStream {
public:
    InputStreamReader* reader = nullptr;   // owned; null while unopened
    int lastLine = -1;                     // line of the last token or line read
    std::string name;
    TMode mode = _input;
    bool opened = false;
    bool standardFile = false;
    bool strict = false;
    std::string tokenBuffer;

    static constexpr int NO_ELEMENT_INDEX = 2147483647;
    int elementIndex = NO_ELEMENT_INDEX;   // element being read by an array reader

    std::size_t maxFileSize = 134217728;
    std::size_t maxTokenLength = 33554432;
    std::size_t maxMessageLength = 32000;

    // The source when it is the buffered file source, or the source over a
    // standard stream (set by reset, cleared with the source), so that the
    // readers can scan its block directly (sources.h, tokens.h, numbers.h).
    BufferedFileInputStreamReader* bufferedReader = nullptr;
    FileInputStreamReader* standardReader = nullptr;

    // Markers of the one group of details a message may hold.
    static constexpr char OPEN_MARK = 11;
    static constexpr char CLOSE_MARK = 17;

    InStream() = default;
    InStream(const InStream& base, std::string content);
    InStream(const InStream&) = delete;
    InStream& operator=(const InStream&) = delete;
    ~InStream();

    // Binding to files and standard streams.
    void init(std::string fileName, TMode mode);
    void init(std::FILE* f, TMode mode);
    void reset(std::FILE* file = nullptr);
    void close();

    // Characters.
    int curChar();
    int nextChar();
    void skipChar();
    int readChar();
    char readChar(char c);
    char readSpace();
    void unreadChar(char c);
    void skipBlanks();
    bool eof();
    bool seekEof();
    bool eoln();
    bool seekEoln();
    void readEoln();
    void readEof();

    // Tokens.
    void readWordTo(std::string& result);
    void readTokenTo(std::string& result);
    std::string readWord();
    std::string readToken();
    void readWordTo(std::string& result, const pattern& p, const std::string& variableName = "");
    void readWordTo(std::string& result, const std::string& ptrn, const std::string& variableName = "");
    void readTokenTo(std::string& result, const pattern& p, const std::string& variableName = "");
    void readTokenTo(std::string& result, const std::string& ptrn, const std::string& variableName = "");
    std::string readWord(const pattern& p, const std::string& variableName = "");
    std::string readWord(const std::string& ptrn, const std::string& variableName = "");
    std::string readToken(const pattern& p, const std::string& variableName = "");
    std::string readToken(const std::string& ptrn, const std::string& variableName = "");
    std::vector<std::string> readWords(int size, int indexBase = 1);
    std::vector<std::string> readWords(int size, const pattern& p, const std::string& variablesName = "",
                                       int indexBase = 1);
    std::vector<std::string> readWords(int size, const std::string& ptrn, const std::string& variablesName = "",
                                       int indexBase = 1);
    std::vector<std::string> readTokens(int size, int indexBase = 1);
    std::vector<std::string> readTokens(int size, const pattern& p, const std::string& variablesName = "",
                                        int indexBase = 1);
    std::vector<std::string> readTokens(int size, const std::string& ptrn, const std::string& variablesName = "",
                                        int indexBase = 1);

    // Lines.
    void readStringTo(std::string& result);
    void readLineTo(std::string& result);
    std::string readString();
    std::string readLine();
    void readStringTo(std::string& result, const pattern& p, const std::string& variableName = "");
    void readStringTo(std::string& result, const std::string& ptrn, const std::string& variableName = "");
    void readLineTo(std::string& result, const pattern& p, const std::string& variableName = "");
    void readLineTo(std::string& result, const std::string& ptrn, const std::string& variableName = "");
    std::string readString(const pattern& p, const std::string& variableName = "");
    std::string readString(const std::string& ptrn, const std::string& variableName = "");
    std::string readLine(const pattern& p, const std::string& variableName = "");
    std::string readLine(const std::string& ptrn, const std::string& variableName = "");
    std::vector<std::string> readStrings(int size, int indexBase = 1);
    std::vector<std::string> readStrings(int size, const pattern& p, const std::string& variablesName = "",
                                         int indexBase = 1);
    std::vector<std::string> readStrings(int size, const std::string& ptrn, const std::string& variablesName = "",
                                         int indexBase = 1);
    std::vector<std::string> readLines(int size, int indexBase = 1);
    std::vector<std::string> readLines(int size, const pattern& p, const std::string& variablesName = "",
                                       int indexBase = 1);
    std::vector<std::string> readLines(int size, const std::string& ptrn, const std::string& variablesName = "",
                                       int indexBase = 1);
    void nextLine();

    // Numbers.
    int readInteger();
    int readInt();
    long long readLong();
    unsigned long long readUnsignedLong();
    double readReal();
    double readDouble();
    int readInteger(int minv, int maxv, const std::string& variableName = "");
    int readInt(int minv, int maxv, const std::string& variableName = "");
    long long readLong(long long minv, long long maxv, const std::string& variableName = "");
    unsigned long long readLong(unsigned long long minv, unsigned long long maxv,
                                const std::string& variableName = "");
    unsigned long long readUnsignedLong(unsigned long long minv, unsigned long long maxv,
                                        const std::string& variableName = "");
    double readReal(double minv, double maxv, const std::string& variableName = "");
    double readDouble(double minv, double maxv, const std::string& variableName = "");
    double readStrictReal(double minv, double maxv, int minAfterPointDigitCount, int maxAfterPointDigitCount,
                          const std::string& variableName = "");
    double readStrictDouble(double minv, double maxv, int minAfterPointDigitCount, int maxAfterPointDigitCount,
                            const std::string& variableName = "");

    // readLong with bounds of other integral types, so that a call such as
    // readLong(1, 100, "n") compiles instead of being ambiguous between the two
    // ranged forms above. It takes the unsigned form when a bound has an
    // unsigned 64-bit type and the signed form otherwise; bounds of exactly one
    // of those two forms still call that form directly.
    template <typename Min, typename Max>
    struct ReadLongResult {
        template <typename T>
        static constexpr bool isUnsigned64 = std::is_unsigned<T>::value && sizeof(T) == sizeof(unsigned long long);
        using type = typename std::conditional<isUnsigned64<Min> || isUnsigned64<Max>, unsigned long long,
                                               long long>::type;
    };
    template <typename Min, typename Max,
              typename = typename std::enable_if<std::is_integral<Min>::value && std::is_integral<Max>::value>::type>
    typename ReadLongResult<Min, Max>::type readLong(Min minv, Max maxv, const std::string& variableName = "");

    std::vector<int> readIntegers(int size, int indexBase = 1);
    std::vector<int> readInts(int size, int indexBase = 1);
    std::vector<int> readIntegers(int size, int minv, int maxv, const std::string& variablesName = "",
                                  int indexBase = 1);
    std::vector<int> readInts(int size, int minv, int maxv, const std::string& variablesName = "",
                              int indexBase = 1);
    std::vector<long long> readLongs(int size, int indexBase = 1);
    std::vector<long long> readLongs(int size, long long minv, long long maxv,
                                     const std::string& variablesName = "", int indexBase = 1);
    std::vector<unsigned long long> readUnsignedLongs(int size, int indexBase = 1);
    std::vector<unsigned long long> readUnsignedLongs(int size, unsigned long long minv, unsigned long long maxv,
                                                      const std::string& variablesName = "", int indexBase = 1);
    std::vector<double> readReals(int size, int indexBase = 1);
    std::vector<double> readDoubles(int size, int indexBase = 1);
    std::vector<double> readReals(int size, double minv, double maxv, const std::string& variablesName = "",
                                  int indexBase = 1);
    std::vector<double> readDoubles(int size, double minv, double maxv, const std::string& variablesName = "",
                                    int indexBase = 1);
    std::vector<double> readStrictReals(int size, double minv, double maxv, int minAfterPointDigitCount,
                                        int maxAfterPointDigitCount, const std::string& variablesName = "",
                                        int indexBase = 1);
    std::vector<double> readStrictDoubles(int size, double minv, double maxv, int minAfterPointDigitCount,
                                          int maxAfterPointDigitCount, const std::string& variablesName = "",
                                          int indexBase = 1);

    // Verdicts; every one of these ends the process.
    [[noreturn]] void quit(TResult result, const char* msg);
    [[noreturn]] void quits(TResult result, std::string msg);
    [[noreturn]] void quitf(TResult result, const char* fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    void quitif(bool condition, TResult result, const char* fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;
    void ensuref(bool condition, const char* fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    // A false condition ends with _wa and the message on this stream (a documented name).
    void __vardex_ensure(bool condition, std::string message);
};

// The three global streams, parts of the state (state.h): the test input, the
// output under test (and the stream of every global verdict routine), and the
// reference answer.
extern InStream& inf;
extern InStream& ouf;
extern InStream& ans;

inline InStream::~InStream() {
    if (reader != nullptr) {
        reader->close();
        delete reader;
        reader = nullptr;
    }
    bufferedReader = nullptr;
    standardReader = nullptr;
}

inline void InStream::close() {
    if (reader != nullptr) {
        reader->close();
        delete reader;
        reader = nullptr;
    }
    bufferedReader = nullptr;
    standardReader = nullptr;
    opened = false;
}

// An unopened stream reads as an empty one: the end of input at once, nothing
// to skip or push back. So a reader used on a stream without a source reports
// a missing value instead of failing on a null source.
inline int InStream::curChar() { return reader != nullptr ? reader->curChar() : EOF_CODE; }

inline int InStream::nextChar() { return reader != nullptr ? reader->nextChar() : EOF_CODE; }

inline void InStream::skipChar() {
    if (reader != nullptr) reader->skipChar();
}

inline int InStream::readChar() { return nextChar(); }

inline void InStream::unreadChar(char c) {
    if (reader != nullptr) reader->unreadChar(static_cast<int>(c));
}

namespace vardex::detail {
// The buffered file source skips its blanks itself (sources.h).
inline bool skipBlanksFast(InStream& stream);
}  // namespace vardex::detail

inline void InStream::skipBlanks() {
    if (vardex::detail::skipBlanksFast(*this)) return;
    while (vardex::detail::isBlank(curChar())) skipChar();
}

inline bool InStream::eof() {
    if (!strict && reader == nullptr) return true;
    return reader == nullptr || reader->eof();
}

inline bool InStream::seekEof() {
    if (!strict && reader == nullptr) return true;
    skipBlanks();
    return eof();
}
