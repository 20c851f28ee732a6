// Number reading and range checks: the parsers that accept one canonical text
// per integer and a fixed form for strict doubles, the single-value and array
// readers, the range messages, and the bounds hits reported to the validator.
#pragma once

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "validator.h"
#include "tokens.h"

// Ends with `result` and "Expected <what>, but "<token>" found".
[[noreturn]] static inline void __vardex_quitExpected(InStream& in, const char* what, const std::string& text,
                                                      TResult result = _pe) {
    in.quits(result, std::string("Expected ") + what + ", but \"" + __vardex_part(text) + "\" found");
}

inline bool __vardex_isDigit(char c) { return c >= '0' && c <= '9'; }

// The two's-complement reading of a 64-bit pattern, without relying on the
// implementation's conversion of out-of-range values.
inline long long __vardex_toSigned(unsigned long long bits) {
    if (bits <= static_cast<unsigned long long>(LLONG_MAX)) return static_cast<long long>(bits);
    return -static_cast<long long>(~bits) - 1;
}

// Whether `text` is exactly the decimal form of the signed 64-bit value whose
// bit pattern is `bits`. Texts whose value wrapped around fail this test.
inline bool __vardex_writesSigned(const std::string& text, unsigned long long bits) {
    if (bits == 0) return text == "0";
    std::size_t start = 0;
    unsigned long long magnitude = bits;
    if (bits > static_cast<unsigned long long>(LLONG_MAX)) {
        if (text.empty() || text[0] != '-') return false;
        start = 1;
        magnitude = 0 - bits;
    }
    std::size_t end = text.length();
    for (; magnitude > 0; magnitude /= 10, end--)
        if (end == start || text[end - 1] != static_cast<char>('0' + magnitude % 10)) return false;
    return end == start;
}

// A signed 64-bit integer: an optional '-', then digits, with no superfluous
// zeros and no "-0". Accumulated in unsigned (wrapping) arithmetic; texts of
// 19 or 20 characters are converted back to catch values outside 64 bits.
static inline long long stringToLongLong(InStream& in, const std::string& text) {
    const std::size_t length = text.length();
    if (length == 20 && std::memcmp(text.data(), "-9223372036854775808", 20) == 0) return LLONG_MIN;
    const bool minus = length > 1 && text[0] == '-';
    if (length > 20) __vardex_quitExpected(in, "integer", text);
    if (length == 0) return 0;

    const char* digits = text.data() + (minus ? 1 : 0);
    const char* end = text.data() + length;
    // '0' is the only text with a leading zero: a '0' first must be all there
    // is, and unsigned. (Every refusal here has the same message, so it does
    // not matter whether this or the digit test below finds the fault.)
    if (*digits == '0' && (end - digits > 1 || minus)) __vardex_quitExpected(in, "integer", text);
    unsigned long long value = 0;
    for (const char* c = digits; c != end; c++) {
        const unsigned digit = static_cast<unsigned char>(*c) - static_cast<unsigned>('0');
        if (digit > 9) __vardex_quitExpected(in, "integer", text);
        value = value * 10 + digit;
    }
    if (minus) value = 0 - value;
    if (length > 18 && !__vardex_writesSigned(text, value)) __vardex_quitExpected(in, "int64", text);
    return __vardex_toSigned(value);
}

// An unsigned 64-bit integer: digits only, no superfluous zeros, at most
// 18446744073709551615.
static inline unsigned long long stringToUnsignedLongLong(InStream& in, const std::string& text) {
    const std::size_t length = text.length();
    if (length > 20 || (length > 1 && text[0] == '0')) __vardex_quitExpected(in, "unsigned integer", text);
    if (length == 0) return 0;
    unsigned long long value = 0;
    for (char c : text) {
        if (!__vardex_isDigit(c)) __vardex_quitExpected(in, "unsigned integer", text);
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    if (length == 20 && text.compare("18446744073709551615") > 0)
        __vardex_quitExpected(in, "unsigned int64", text);
    return value;
}

// Scans the whole text as one double with "%lf%s"; false when the scan
// converts nothing or leaves a rest. A number ends with a digit or its point:
// some C libraries' scan swallows a dangling exponent ("1e", "2.5E+") and
// converts what came before it, so such a text is refused first.
inline bool __vardex_scanDouble(const std::string& text, double& result) {
    if (text.empty() || !(__vardex_isDigit(text.back()) || text.back() == '.')) return false;
    // The rest can never be longer than the text; short texts, nearly all of
    // them, need no allocation.
    char small[64] = {};
    std::vector<char> large;
    char* rest = small;
    if (text.length() + 1 > sizeof small) {
        large.assign(text.length() + 1, 0);
        rest = large.data();
    }
    result = 0;
    const int converted = std::sscanf(text.c_str(), "%lf%s", &result, rest);
    return converted == 1 || (converted == 2 && rest[0] == 0);
}

// A double in the usual notation. Overflowing exponents are taken as the
// scan returns them (infinity).
static inline double stringToDouble(InStream& in, const std::string& text) {
    if (text.empty()) __vardex_quitExpected(in, "double", text);
    int digits = 0, minuses = 0, pluses = 0, points = 0, exponents = 0;
    for (char c : text) {
        if (__vardex_isDigit(c))
            digits++;
        else if (c == 'e' || c == 'E')
            exponents++;
        else if (c == '+')
            pluses++;
        else if (c == '-')
            minuses++;
        else if (c == '.')
            points++;
        else
            __vardex_quitExpected(in, "double", text);
    }
    if (digits == 0 || minuses > 2 || pluses > 2 || points > 1 || exponents > 1)
        __vardex_quitExpected(in, "double", text);
    double result;
    if (!__vardex_scanDouble(text, result) || __vardex_isNaN(result)) __vardex_quitExpected(in, "double", text);
    return result;
}

// A strict double: an optional '-', digits without superfluous leading zeros,
// optionally a point followed by digits, within the allowed count of digits
// after the point; at most 1000 characters, magnitude at most 1e300, no '-'
// on a value that is zero.
static inline double stringToStrictDouble(InStream& in, const std::string& text, int minAfterPointDigitCount,
                                          int maxAfterPointDigitCount) {
    if (minAfterPointDigitCount < 0)
        in.quit(_fail, "stringToStrictDouble: minAfterPointDigitCount should be non-negative.");
    if (minAfterPointDigitCount > maxAfterPointDigitCount)
        in.quit(_fail, "stringToStrictDouble: minAfterPointDigitCount should be less or equal to "
                       "maxAfterPointDigitCount.");

    const std::size_t length = text.length();
    if (length == 0 || length > 1000) __vardex_quitExpected(in, "strict double", text);
    if (text[0] != '-' && !__vardex_isDigit(text[0])) __vardex_quitExpected(in, "strict double", text);
    std::size_t pointPos = std::string::npos;
    for (std::size_t i = 1; i + 1 < length; i++) {
        if (text[i] == '.' && pointPos == std::string::npos)
            pointPos = i;
        else if (!__vardex_isDigit(text[i]))
            __vardex_quitExpected(in, "strict double", text);
    }
    if (!__vardex_isDigit(text[length - 1])) __vardex_quitExpected(in, "strict double", text);

    const std::size_t afterPointDigits = pointPos == std::string::npos ? 0 : length - pointPos - 1;
    if (afterPointDigits < static_cast<std::size_t>(minAfterPointDigitCount) ||
        afterPointDigits > static_cast<std::size_t>(maxAfterPointDigitCount))
        in.quits(_pe, "Expected strict double with number of digits after point in range [" +
                          vtos(minAfterPointDigitCount) + "," + vtos(maxAfterPointDigitCount) + "], but \"" +
                          __vardex_part(text) + "\" found");

    std::size_t firstDigit = 0;
    while (!__vardex_isDigit(text[firstDigit])) firstDigit++;   // the last character is a digit
    if (firstDigit > 1) __vardex_quitExpected(in, "strict double", text);
    if (text[firstDigit] == '0' && firstDigit + 1 < length && __vardex_isDigit(text[firstDigit + 1]))
        __vardex_quitExpected(in, "strict double", text);

    double result;
    if (!__vardex_scanDouble(text, result)) __vardex_quitExpected(in, "double", text);
    if (__vardex_isNaN(result) || result > 1e300 || result < -1e300) __vardex_quitExpected(in, "double", text);
    if (text[0] == '-' && result >= 0) in.quits(_pe, "Redundant minus in \"" + __vardex_part(text) + "\" found");
    return result;
}

// The message of a value outside [min, max]: a parameter when named, an
// element of an array while one is read, both, or neither.
inline std::string __vardex_rangeMessage(const InStream& in, const char* word, const std::string& value,
                                         const std::string& minText, const std::string& maxText,
                                         const std::string& name) {
    const std::string range = "violates the range [" + minText + ", " + maxText + "]";
    if (in.elementIndex == InStream::NO_ELEMENT_INDEX) {
        if (name.empty()) return std::string(word) + " " + value + " " + range;
        return std::string(word) + " parameter [name=" + name + "] equals to " + value + ", " + range;
    }
    if (name.empty())
        return std::string(word) + " element [index=" + vtos(in.elementIndex) + "] equals to " + value + ", " + range;
    return std::string(word) + " element " + name + "[" + vtos(in.elementIndex) + "] equals to " + value + ", " + range;
}

// Range check of an integer; in a validator a named value also reports
// whether it touched a bound.
template <typename T>
T __vardex_checkIntegerRange(InStream& in, T value, T minv, T maxv, const char* word, const std::string& name) {
    if (value < minv || value > maxv)
        in.quits(_wa, __vardex_rangeMessage(in, word, vtos(value), toHumanReadableString(minv),
                                            toHumanReadableString(maxv), name));
    if (in.strict && !name.empty()) validator.addBoundsHit(name, ValidatorBoundsHit(value == minv, value == maxv));
    return value;
}

// Distance of a double from a bound: absolute near zero, otherwise the smaller
// of the absolute and the relative one.
inline double __vardex_boundDistance(double bound, double value) {
    const double absolute = std::fabs(value - bound);
    if (std::fabs(bound) <= 1e-9) return absolute;
    return std::min(absolute, absolute / std::fabs(bound));
}

inline double __vardex_checkDoubleRange(InStream& in, double value, double minv, double maxv, const char* word,
                                        const std::string& name) {
    if (value < minv || value > maxv)
        in.quits(_wa, __vardex_rangeMessage(in, word, vtos(value), vtos(minv), vtos(maxv), name));
    if (in.strict && !name.empty())
        validator.addBoundsHit(name, ValidatorBoundsHit(__vardex_boundDistance(minv, value) < ValidatorBoundsHit::EPS,
                                                        __vardex_boundDistance(maxv, value) < ValidatorBoundsHit::EPS));
    return value;
}

// Single values.

inline int InStream::readInteger() {
    if (!strict && seekEof()) quit(_unexpected_eof, "Unexpected end of file - int32 expected");
    readWordTo(tokenBuffer);
    const long long value = stringToLongLong(*this, tokenBuffer);
    if (value < INT_MIN || value > INT_MAX) __vardex_quitExpected(*this, "int32", tokenBuffer);
    return static_cast<int>(value);
}

inline int InStream::readInt() { return readInteger(); }

inline long long InStream::readLong() {
    if (!strict && seekEof()) quit(_unexpected_eof, "Unexpected end of file - int64 expected");
    readWordTo(tokenBuffer);
    return stringToLongLong(*this, tokenBuffer);
}

inline unsigned long long InStream::readUnsignedLong() {
    if (!strict && seekEof()) quit(_unexpected_eof, "Unexpected end of file - int64 expected");
    readWordTo(tokenBuffer);
    return stringToUnsignedLongLong(*this, tokenBuffer);
}

inline double InStream::readReal() {
    if (!strict && seekEof()) quit(_unexpected_eof, "Unexpected end of file - double expected");
    readWordTo(tokenBuffer);
    return stringToDouble(*this, tokenBuffer);
}

inline double InStream::readDouble() { return readReal(); }

inline int InStream::readInteger(int minv, int maxv, const std::string& variableName) {
    return __vardex_checkIntegerRange(*this, readInteger(), minv, maxv, "Integer", variableName);
}

inline int InStream::readInt(int minv, int maxv, const std::string& variableName) {
    return readInteger(minv, maxv, variableName);
}

inline long long InStream::readLong(long long minv, long long maxv, const std::string& variableName) {
    return __vardex_checkIntegerRange(*this, readLong(), minv, maxv, "Integer", variableName);
}

inline unsigned long long InStream::readUnsignedLong(unsigned long long minv, unsigned long long maxv,
                                                     const std::string& variableName) {
    return __vardex_checkIntegerRange(*this, readUnsignedLong(), minv, maxv, "Unsigned integer", variableName);
}

inline unsigned long long InStream::readLong(unsigned long long minv, unsigned long long maxv,
                                             const std::string& variableName) {
    return readUnsignedLong(minv, maxv, variableName);
}

template <typename Min, typename Max, typename>
typename InStream::__vardex_readLongResult<Min, Max>::type InStream::readLong(Min minv, Max maxv,
                                                                               const std::string& variableName) {
    using Result = typename __vardex_readLongResult<Min, Max>::type;
    return readLong(static_cast<Result>(minv), static_cast<Result>(maxv), variableName);
}

inline double InStream::readReal(double minv, double maxv, const std::string& variableName) {
    return __vardex_checkDoubleRange(*this, readReal(), minv, maxv, "Double", variableName);
}

inline double InStream::readDouble(double minv, double maxv, const std::string& variableName) {
    return readReal(minv, maxv, variableName);
}

inline double InStream::readStrictReal(double minv, double maxv, int minAfterPointDigitCount,
                                       int maxAfterPointDigitCount, const std::string& variableName) {
    if (!strict && seekEof()) quit(_unexpected_eof, "Unexpected end of file - strict double expected");
    readWordTo(tokenBuffer);
    const double value = stringToStrictDouble(*this, tokenBuffer, minAfterPointDigitCount, maxAfterPointDigitCount);
    return __vardex_checkDoubleRange(*this, value, minv, maxv, "Strict double", variableName);
}

inline double InStream::readStrictDouble(double minv, double maxv, int minAfterPointDigitCount,
                                         int maxAfterPointDigitCount, const std::string& variableName) {
    return readStrictReal(minv, maxv, minAfterPointDigitCount, maxAfterPointDigitCount, variableName);
}

// Arrays: counted, blank-separated (one SPACE in strict mode), each element
// read with the single-value form.

inline std::vector<int> InStream::readIntegers(int size, int indexBase) {
    return __vardex_readArray<int>(*this, "readIntegers", size, indexBase, true, [this] { return readInteger(); });
}

inline std::vector<int> InStream::readInts(int size, int indexBase) {
    return __vardex_readArray<int>(*this, "readInts", size, indexBase, true, [this] { return readInteger(); });
}

inline std::vector<int> InStream::readIntegers(int size, int minv, int maxv, const std::string& variablesName,
                                               int indexBase) {
    return __vardex_readArray<int>(*this, "readIntegers", size, indexBase, true,
                                   [&] { return readInteger(minv, maxv, variablesName); });
}

inline std::vector<int> InStream::readInts(int size, int minv, int maxv, const std::string& variablesName,
                                           int indexBase) {
    return __vardex_readArray<int>(*this, "readInts", size, indexBase, true,
                                   [&] { return readInt(minv, maxv, variablesName); });
}

inline std::vector<long long> InStream::readLongs(int size, int indexBase) {
    return __vardex_readArray<long long>(*this, "readLongs", size, indexBase, true, [this] { return readLong(); });
}

inline std::vector<long long> InStream::readLongs(int size, long long minv, long long maxv,
                                                  const std::string& variablesName, int indexBase) {
    return __vardex_readArray<long long>(*this, "readLongs", size, indexBase, true,
                                         [&] { return readLong(minv, maxv, variablesName); });
}

inline std::vector<unsigned long long> InStream::readUnsignedLongs(int size, int indexBase) {
    return __vardex_readArray<unsigned long long>(*this, "readUnsignedLongs", size, indexBase, true,
                                                  [this] { return readUnsignedLong(); });
}

inline std::vector<unsigned long long> InStream::readUnsignedLongs(int size, unsigned long long minv,
                                                                   unsigned long long maxv,
                                                                   const std::string& variablesName, int indexBase) {
    return __vardex_readArray<unsigned long long>(*this, "readUnsignedLongs", size, indexBase, true,
                                                  [&] { return readUnsignedLong(minv, maxv, variablesName); });
}

inline std::vector<double> InStream::readReals(int size, int indexBase) {
    return __vardex_readArray<double>(*this, "readReals", size, indexBase, true, [this] { return readReal(); });
}

inline std::vector<double> InStream::readDoubles(int size, int indexBase) {
    return __vardex_readArray<double>(*this, "readDoubles", size, indexBase, true, [this] { return readReal(); });
}

inline std::vector<double> InStream::readReals(int size, double minv, double maxv, const std::string& variablesName,
                                               int indexBase) {
    return __vardex_readArray<double>(*this, "readReals", size, indexBase, true,
                                      [&] { return readReal(minv, maxv, variablesName); });
}

inline std::vector<double> InStream::readDoubles(int size, double minv, double maxv,
                                                 const std::string& variablesName, int indexBase) {
    return __vardex_readArray<double>(*this, "readDoubles", size, indexBase, true,
                                      [&] { return readReal(minv, maxv, variablesName); });
}

inline std::vector<double> InStream::readStrictReals(int size, double minv, double maxv, int minAfterPointDigitCount,
                                                     int maxAfterPointDigitCount, const std::string& variablesName,
                                                     int indexBase) {
    return __vardex_readArray<double>(*this, "readStrictReals", size, indexBase, true, [&] {
        return readStrictReal(minv, maxv, minAfterPointDigitCount, maxAfterPointDigitCount, variablesName);
    });
}

inline std::vector<double> InStream::readStrictDoubles(int size, double minv, double maxv,
                                                       int minAfterPointDigitCount, int maxAfterPointDigitCount,
                                                       const std::string& variablesName, int indexBase) {
    return __vardex_readArray<double>(*this, "readStrictDoubles", size, indexBase, true, [&] {
        return readStrictReal(minv, maxv, minAfterPointDigitCount, maxAfterPointDigitCount, variablesName);
    });
}
