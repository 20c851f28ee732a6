// Number reading and range checks: the parsers that accept one canonical text
// per integer and a fixed form for strict doubles, the single-value and array
// readers, the range messages, and the bounds hits reported to the validator.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "validator.h"
#include "tokens.h"

namespace vardex::detail {

// Ends with `result` and "Expected <what>, but "<token>" found".
[[noreturn]] inline void quitExpected(InStream& in, const char* what, const std::string& text,
                                                      TResult result = _pe) {
    in.quits(result, std::string("Expected ") + what + ", but \"" + part(text) + "\" found");
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The two's-complement reading of a 64-bit pattern, without relying on the
// implementation's conversion of out-of-range values.
inline long long toSigned(unsigned long long bits) {
    if (bits <= static_cast<unsigned long long>(LLONG_MAX)) return static_cast<long long>(bits);
    return -static_cast<long long>(~bits) - 1;
}

// Whether `text` is exactly the decimal form of the signed 64-bit value whose
// bit pattern is `bits`. Texts whose value wrapped around fail this test.
inline bool writesSigned(const std::string& text, unsigned long long bits) {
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

}  // namespace vardex::detail

// A signed 64-bit integer: an optional '-', then digits, with no superfluous
// zeros and no "-0". Accumulated in unsigned (wrapping) arithmetic; texts of
// 19 or 20 characters are converted back to catch values outside 64 bits.
static inline long long stringToLongLong(InStream& in, const std::string& text) {
    using namespace vardex::detail;
    const std::size_t length = text.length();
    if (length == 20 && std::memcmp(text.data(), "-9223372036854775808", 20) == 0) return LLONG_MIN;
    const bool minus = length > 1 && text[0] == '-';
    if (length > 20) quitExpected(in, "integer", text);
    if (length == 0) return 0;

    const char* digits = text.data() + (minus ? 1 : 0);
    const char* end = text.data() + length;
    // '0' is the only text with a leading zero: a '0' first must be all there
    // is, and unsigned. (Every refusal here has the same message, so it does
    // not matter whether this or the digit test below finds the fault.)
    if (*digits == '0' && (end - digits > 1 || minus)) quitExpected(in, "integer", text);
    unsigned long long value = 0;
    for (const char* c = digits; c != end; c++) {
        const unsigned digit = static_cast<unsigned char>(*c) - static_cast<unsigned>('0');
        if (digit > 9) quitExpected(in, "integer", text);
        value = value * 10 + digit;
    }
    if (minus) value = 0 - value;
    if (length > 18 && !writesSigned(text, value)) quitExpected(in, "int64", text);
    return toSigned(value);
}

// An unsigned 64-bit integer: digits only, no superfluous zeros, at most
// 18446744073709551615.
static inline unsigned long long stringToUnsignedLongLong(InStream& in, const std::string& text) {
    using namespace vardex::detail;
    const std::size_t length = text.length();
    if (length > 20 || (length > 1 && text[0] == '0')) quitExpected(in, "unsigned integer", text);
    if (length == 0) return 0;
    unsigned long long value = 0;
    for (char c : text) {
        if (!isDigit(c)) quitExpected(in, "unsigned integer", text);
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    if (length == 20 && text.compare("18446744073709551615") > 0)
        quitExpected(in, "unsigned int64", text);
    return value;
}

namespace vardex::detail {

// Scans the whole text as one double with "%lf%s"; false when the scan
// converts nothing or leaves a rest. A number ends with a digit or its point:
// some C libraries' scan swallows a dangling exponent ("1e", "2.5E+") and
// converts what came before it, so such a text is refused first.
inline bool scanDouble(const std::string& text, double& result) {
    if (text.empty() || !(isDigit(text.back()) || text.back() == '.')) return false;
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

// Whether the text has the common shape of a real: an optional sign, digits
// with an optional point (at least one digit before or after it), and an
// optional exponent of 'e' or 'E', an optional sign and digits.
inline bool isPlainReal(const char* p, const char* end) {
    if (p != end && (*p == '+' || *p == '-')) p++;
    const char* digits = p;
    while (p != end && isDigit(*p)) p++;
    std::size_t count = static_cast<std::size_t>(p - digits);
    if (p != end && *p == '.') {
        const char* fraction = ++p;
        while (p != end && isDigit(*p)) p++;
        count += static_cast<std::size_t>(p - fraction);
    }
    if (count == 0) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        if (++p != end && (*p == '+' || *p == '-')) p++;
        const char* exponent = p;
        while (p != end && isDigit(*p)) p++;
        if (p == exponent) return false;
    }
    return p == end;
}

// 10^0 to 10^19, exact in 64 bits, and 10^0 to 10^19 as doubles (exact too:
// 5^19 is below 2^53).
inline constexpr std::uint64_t wholePowersOf10[20] = {1ULL,
                                                      10ULL,
                                                      100ULL,
                                                      1000ULL,
                                                      10000ULL,
                                                      100000ULL,
                                                      1000000ULL,
                                                      10000000ULL,
                                                      100000000ULL,
                                                      1000000000ULL,
                                                      10000000000ULL,
                                                      100000000000ULL,
                                                      1000000000000ULL,
                                                      10000000000000ULL,
                                                      100000000000000ULL,
                                                      1000000000000000ULL,
                                                      10000000000000000ULL,
                                                      100000000000000000ULL,
                                                      1000000000000000000ULL,
                                                      10000000000000000000ULL};
inline constexpr double realPowersOf10[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// The division that gives a decimal real exactly: a whole number of digits
// up to 2^53 and a power of ten up to 10^19 are both exact doubles, so their
// quotient is the exact value correctly rounded, as the library's conversion
// gives it. It needs arithmetic in double precision itself, without excess
// precision or a reciprocal in place of the division.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0 && !defined(__FAST_MATH__)
#define VARDEX_EXACT_DECIMALS 1
#endif

// digits / 10^fraction, negated when negative, for digits up to 2^53 and
// fraction up to 19; false when it does not apply.
inline bool exactQuotient(std::uint64_t digits, unsigned fraction, bool negative, double& result) {
#ifdef VARDEX_EXACT_DECIMALS
    if (digits > (1ULL << 53)) return false;
    const double value = static_cast<double>(digits) / realPowersOf10[fraction];
    result = negative ? -value : value;
    return true;
#else
    (void)digits, (void)fraction, (void)negative, (void)result;
    return false;
#endif
}

// A text of an optional sign, digits and an optional point (no exponent), of
// at most 19 digits in all, converted exactly when its digits make a whole
// number up to 2^53. False, leaving result alone, otherwise.
inline bool convertShortDecimal(const char* p, const char* end, double& result) {
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) p++;
    std::uint64_t digits = 0;
    unsigned count = 0, fraction = 0;
    for (; p != end && isDigit(*p); p++, count++) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p != end && *p == '.')
        for (p++; p != end && isDigit(*p); p++, count++, fraction++)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
    // Past 19 digits the whole number may have wrapped: the test of the
    // count comes first.
    if (p != end || count == 0 || count > 19) return false;
    return exactQuotient(digits, fraction, negative, result);
}

// Converts a text of the common shape of a real with the library's correctly
// rounded conversion, which gives the value the formatted scan gives for such
// a text; a short decimal without an exponent by the exact division first.
// False, leaving result alone, when it does not apply and the scan must
// decide: another shape, a value beyond the range of double (overflow, or
// underflow to zero), or no such conversion for double in the library.
inline bool convertPlainReal(const char* begin, const char* end, double& result) {
    if (convertShortDecimal(begin, end, result)) return true;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    if (!isPlainReal(begin, end)) return false;
    if (*begin == '+') begin++;   // the conversion takes a '-' only
    double value;
    const std::from_chars_result converted = std::from_chars(begin, end, value);
    if (converted.ec != std::errc() || converted.ptr != end) return false;
    result = value;
    return true;
#else
    (void)begin;
    (void)end;
    (void)result;
    return false;
#endif
}

// The conversion step of both double parsers: a text of the common shape
// through the fast conversion, any other through the formatted scan.
inline bool convertDouble(const std::string& text, double& result) {
    return convertPlainReal(text.data(), text.data() + text.length(), result) ||
           scanDouble(text, result);
}

// Whether the text is a double in the usual notation, and its value, decided
// by the character test and the formatted scan alone. Every text can take this
// path; parseDouble gives the same answer faster.
inline bool doubleByScan(const std::string& text, double& result) {
    if (text.empty()) return false;
    int digits = 0, minuses = 0, pluses = 0, points = 0, exponents = 0;
    for (char c : text) {
        if (isDigit(c))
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
            return false;
    }
    if (digits == 0 || minuses > 2 || pluses > 2 || points > 1 || exponents > 1) return false;
    return scanDouble(text, result) && !isNaN(result);
}

// The same decision and value as doubleByScan: a text of the common
// shape passes the character test and is read whole by the scan, so the fast
// conversion decides it; every other text goes through the scan.
inline bool parseDouble(const std::string& text, double& result) {
    return convertPlainReal(text.data(), text.data() + text.length(), result) ||
           doubleByScan(text, result);
}

}  // namespace vardex::detail

// A double in the usual notation. Overflowing exponents are taken as the
// scan returns them (infinity).
static inline double stringToDouble(InStream& in, const std::string& text) {
    using namespace vardex::detail;
    double result;
    if (!parseDouble(text, result)) quitExpected(in, "double", text);
    return result;
}

// A strict double: an optional '-', digits without superfluous leading zeros,
// optionally a point followed by digits, within the allowed count of digits
// after the point; at most 1000 characters, magnitude at most 1e300, no '-'
// on a value that is zero.
static inline double stringToStrictDouble(InStream& in, const std::string& text, int minAfterPointDigitCount,
                                          int maxAfterPointDigitCount) {
    using namespace vardex::detail;
    if (minAfterPointDigitCount < 0)
        in.quit(_fail, "stringToStrictDouble: minAfterPointDigitCount should be non-negative.");
    if (minAfterPointDigitCount > maxAfterPointDigitCount)
        in.quit(_fail, "stringToStrictDouble: minAfterPointDigitCount should be less or equal to "
                       "maxAfterPointDigitCount.");

    const std::size_t length = text.length();
    if (length == 0 || length > 1000) quitExpected(in, "strict double", text);
    if (text[0] != '-' && !isDigit(text[0])) quitExpected(in, "strict double", text);
    std::size_t pointPos = std::string::npos;
    for (std::size_t i = 1; i + 1 < length; i++) {
        if (text[i] == '.' && pointPos == std::string::npos)
            pointPos = i;
        else if (!isDigit(text[i]))
            quitExpected(in, "strict double", text);
    }
    if (!isDigit(text[length - 1])) quitExpected(in, "strict double", text);

    const std::size_t afterPointDigits = pointPos == std::string::npos ? 0 : length - pointPos - 1;
    if (afterPointDigits < static_cast<std::size_t>(minAfterPointDigitCount) ||
        afterPointDigits > static_cast<std::size_t>(maxAfterPointDigitCount))
        in.quits(_pe, "Expected strict double with number of digits after point in range [" +
                          vtos(minAfterPointDigitCount) + "," + vtos(maxAfterPointDigitCount) + "], but \"" +
                          part(text) + "\" found");

    std::size_t firstDigit = 0;
    while (!isDigit(text[firstDigit])) firstDigit++;   // the last character is a digit
    if (firstDigit > 1) quitExpected(in, "strict double", text);
    if (text[firstDigit] == '0' && firstDigit + 1 < length && isDigit(text[firstDigit + 1]))
        quitExpected(in, "strict double", text);

    double result;
    if (!convertDouble(text, result)) quitExpected(in, "double", text);
    if (isNaN(result) || result > 1e300 || result < -1e300) quitExpected(in, "double", text);
    if (text[0] == '-' && result >= 0) in.quits(_pe, "Redundant minus in \"" + part(text) + "\" found");
    return result;
}

namespace vardex::detail {

// The message of a value outside [min, max]: a parameter when named, an
// element of an array while one is read, both, or neither.
inline std::string rangeMessage(const InStream& in, const char* word, const std::string& value,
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
[[noreturn, gnu::noinline, gnu::cold]] void integerOutOfRange(InStream& in, T value, T minv, T maxv, const char* word,
                                                             const std::string& name) {
    in.quits(_wa, rangeMessage(in, word, vtos(value), toHumanReadableString(minv), toHumanReadableString(maxv), name));
}

template <typename T>
T checkIntegerRange(InStream& in, T value, T minv, T maxv, const char* word, const std::string& name) {
    if (value < minv || value > maxv) integerOutOfRange(in, value, minv, maxv, word, name);
    if (in.strict && !name.empty()) validator.noteBoundsHit(name, value == minv, value == maxv);
    return value;
}

// Distance of a double from a bound: absolute near zero, otherwise the smaller
// of the absolute and the relative one.
inline double boundDistance(double bound, double value) {
    const double absolute = std::fabs(value - bound);
    if (std::fabs(bound) <= 1e-9) return absolute;
    return std::min(absolute, absolute / std::fabs(bound));
}

inline double checkDoubleRange(InStream& in, double value, double minv, double maxv, const char* word,
                               const std::string& name) {
    if (value < minv || value > maxv)
        in.quits(_wa, rangeMessage(in, word, vtos(value), vtos(minv), vtos(maxv), name));
    if (in.strict && !name.empty())
        validator.noteBoundsHit(name, boundDistance(minv, value) < ValidatorBoundsHit::EPS,
                                boundDistance(maxv, value) < ValidatorBoundsHit::EPS);
    return value;
}

// Eight digits at a time, on machines that load bytes little-endian first: a
// word of eight bytes holds the bytes in text order from its lowest byte up.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VARDEX_EIGHT_DIGITS 1

// How many of the word's bytes, from its lowest, are digits '0' to '9'.
[[gnu::always_inline]] inline unsigned leadingDigits(std::uint64_t word) {
    // A byte of t is zero exactly when it is a digit: high nibble 3, low nibble at most 9.
    const std::uint64_t t = ((word & 0xF0F0F0F0F0F0F0F0ULL) ^ 0x3030303030303030ULL) |
                            (((word & 0x0F0F0F0F0F0F0F0FULL) + 0x0606060606060606ULL) & 0x1010101010101010ULL);
    // The high bit of every byte of t that is not zero (no carry leaves a byte).
    const std::uint64_t nonDigits = (((t & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | t) & 0x8080808080808080ULL;
    if (nonDigits == 0) return 8;
#if defined(__GNUC__)
    return static_cast<unsigned>(__builtin_ctzll(nonDigits)) / 8;
#else
    unsigned index = 0;
    for (std::uint64_t bit = 0x80; (nonDigits & bit) == 0; bit <<= 8) index++;
    return index;
#endif
}

// 10^k for the k digits of a word.
inline constexpr std::uint64_t powersOf10[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};

// The word's leading count digits (count < 8) moved to its top, with '0'
// bytes below them, so that eightDigits gives their value. Two
// shifts, so that count 0 (a shift by 64) needs no special case.
[[gnu::always_inline]] inline std::uint64_t topDigits(std::uint64_t word, unsigned count) {
    return ((word << (8 * (7 - count))) << 8) | (0x3030303030303030ULL >> (8 * count));
}

// The value of a word of eight digit values 0 to 9, the first in its lowest byte.
[[gnu::always_inline]] inline std::uint64_t valueOfEight(std::uint64_t word) {
    word = word * 10 + (word >> 8);   // pairs of digits
    return (((word & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((word >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
           32;
}

// The value of a word of eight digits, the first in its lowest byte.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint64_t word) {
    return valueOfEight(word - 0x3030303030303030ULL);
}

#if defined(__SIZEOF_INT128__)
// Sixteen digits at a time, in one 128-bit window: no branch on how many there are.
#define VARDEX_WIDE_DIGITS 1
using Window = unsigned __int128;

// How many of the 16 bytes at p, from p[skip] on (skip is 0 or 1), are
// digits before the first other byte: 0 to 16 - skip. The 17 bytes at p must
// be readable. The window is loaded at p whatever skip is, so that the load need
// not wait for skip.
[[gnu::always_inline]] inline unsigned countDigits16(const char* p, unsigned skip) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    // A digit's value, as an unsigned byte, is at most 9.
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(digits));   // bits 16 and up stay set
    return static_cast<unsigned>(__builtin_ctz(others >> skip));
#else
    std::uint64_t word;
    std::memcpy(&word, p + skip, 8);
    unsigned count = leadingDigits(word);
    if (count == 8) {
        std::memcpy(&word, p + skip + 8, 8);
        count += leadingDigits(word);
    }
    return count < 16 - skip ? count : 16 - skip;
#endif
}

#if defined(__SSE2__) && defined(__x86_64__)
// Division by 10^k (k = 0 to 15) of a whole number below 2^54 as a
// multiplication and a shift: with l = ceil(log2 10^k) and
// m = ceil(2^(54 + l) / 10^k), n / 10^k rounded down is n * m / 2^(54 + l)
// rounded down for every n below 2^54, since m * 10^k exceeds 2^(54 + l) by
// less than 2^l (Granlund and Montgomery). n is shifted up by 10 bits first,
// so that the quotient is the high word of the product shifted by l.
struct DivisionsBy10 {
    std::uint64_t multiplier[16];
    unsigned shift[16];   // l
    constexpr DivisionsBy10() : multiplier(), shift() {
        Window power = 1;
        for (int k = 0; k < 16; k++, power *= 10) {
            unsigned l = 0;
            while ((static_cast<Window>(1) << l) < power) l++;
            const Window scale = static_cast<Window>(1) << (54 + l);
            multiplier[k] = static_cast<std::uint64_t>((scale + power - 1) / power);
            shift[k] = l;
        }
    }
};
inline constexpr DivisionsBy10 divisionsBy10{};

// The value of the count digits from p[skip] on (skip 0 or 1, skip + count
// from 1 to 16), from the window of the 16 bytes at p: every digit lane
// weighted by its power of ten in pairs, quadruples and octets, with no
// branch and without waiting for the count. The lanes after the number's
// end add less than one unit of its last digit's place, so dividing by that
// place (rounding down) leaves exactly the value.
[[gnu::always_inline]] inline std::uint64_t valueOfDigits16(const char* p, unsigned skip, unsigned count) {
    const __m128i values = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const __m128i digits = _mm_and_si128(values, isDigit);   // the sign's lane, the token's end and others: 0
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set1_epi32(0x0001000A);   // 10, 1 in each pair of 16-bit lanes
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tens));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));   // 100, 1
    const __m128i octets = _mm_madd_epi16(_mm_packs_epi32(quads, quads), _mm_set1_epi32(0x00012710));   // 10000, 1
    const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(octets));
    const std::uint64_t all = (both & 0xFFFFFFFFULL) * 100000000 + (both >> 32);   // below 10^16
    const unsigned place = 16 - skip - count;
    const std::uint64_t high =
        static_cast<std::uint64_t>((static_cast<Window>(all << 10) * divisionsBy10.multiplier[place]) >> 64);
    return high >> divisionsBy10.shift[place];
}
#else
// The value of the count digits from p[skip] on (skip 0 or 1, skip + count
// from 1 to 16), from one window of the 16 bytes there (all readable):
// shifted to the top of the window, the digits push out the bytes after them
// and bring in zeros before them.
[[gnu::always_inline]] inline std::uint64_t valueOfDigits16(const char* p, unsigned skip, unsigned count) {
    std::uint64_t low, high;
    std::memcpy(&low, p + skip, 8);
    std::memcpy(&high, p + skip + 8, 8);
    // '0' to '9' become 0 to 9; what the other bytes become is shifted out.
    low ^= 0x3030303030303030ULL;
    high ^= 0x3030303030303030ULL;
    const Window window = ((static_cast<Window>(high) << 64) | low) << (8 * (16 - count));
    return valueOfEight(static_cast<std::uint64_t>(window)) * 100000000 +
           valueOfEight(static_cast<std::uint64_t>(window >> 64));
}
#endif   // SSE2
#endif   // a 128-bit type
#endif   // little-endian

// The digits from p on, while they last, at most 19 of them, added to value
// (value * 10 + digit each, wrapping): returns where they stopped. Reads no
// byte at or beyond end.
inline const char* scanDigits(const char* p, const char* end, unsigned long long& value) {
    const char* const first = p;
#ifdef VARDEX_EIGHT_DIGITS
    while (end - p >= 8 && p - first < 19) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const unsigned count = leadingDigits(word);
        if (count == 0) return p;
        if (count < 8) word = topDigits(word, count);
        value = value * powersOf10[count] + eightDigits(word);
        p += count;
        if (count < 8) return p;
    }
#endif
    for (unsigned digit; p != end && p - first < 19 && (digit = static_cast<unsigned char>(*p) - 48u) <= 9; p++)
        value = value * 10 + digit;
    return p;
}

// The digits from p on, as scanDigits reads them, for a text with at
// least 16 bytes left before its end: two words, no loop. A run of 16 digits
// or more goes through scanDigits.
[[gnu::always_inline]] inline const char* scanDigitsOf16(const char* p, const char* end, unsigned long long& value) {
#ifdef VARDEX_EIGHT_DIGITS
    std::uint64_t first;
    std::memcpy(&first, p, 8);
    const unsigned firstCount = leadingDigits(first);
    if (firstCount < 8) {
        if (firstCount == 0) return p;
        value = value * powersOf10[firstCount] + eightDigits(topDigits(first, firstCount));
        return p + firstCount;
    }
    std::uint64_t second;
    std::memcpy(&second, p + 8, 8);
    const unsigned secondCount = leadingDigits(second);
    if (secondCount == 8) return scanDigits(p, end, value);
    value = (value * 100000000 + eightDigits(first)) * powersOf10[secondCount] +
            eightDigits(topDigits(second, secondCount));
    return p + 8 + secondCount;
#else
    return scanDigits(p, end, value);
#endif
}

// text grown to the count characters at begin (count > text.size() + 1):
// a rare jump in length, kept out of the callers.
[[gnu::noinline]] inline void grow(std::string& text, const char* begin, std::size_t count) {
    text.reserve(count);
    while (text.size() < count) text.push_back(begin[text.size()]);
}

// text = the count characters at begin (not inside text), reusing text's
// storage; cheaper than the general assignment for the short texts of numbers.
// Successive numbers differ in length by a character or so: text always gets
// one more character (push_back, inline; a resize is a library call) and is
// cut to the length, so that no branch depends on whether this token is
// longer than the last, which is as random as the numbers. The copies of
// fixed size below stay inline up to 32 characters.
[[gnu::always_inline]] inline void assign(std::string& text, const char* begin, std::size_t count) {
    if (count > text.size() + 1) {
        grow(text, begin, count);
    } else {
        text.push_back('0');
        text.erase(count);
    }
    char* out = &text[0];
    if (count >= 8 && count <= 16) {   // two words that may overlap
        std::memcpy(out, begin, 8);
        std::memcpy(out + count - 8, begin + count - 8, 8);
    } else if (count > 16 && count <= 32) {
        std::memcpy(out, begin, 16);
        std::memcpy(out + count - 16, begin + count - 16, 16);
    } else if (count >= 4 && count < 8) {
        std::memcpy(out, begin, 4);
        std::memcpy(out + count - 4, begin + count - 4, 4);
    } else if (count < 4) {
        for (std::size_t i = 0; i < count; i++) out[i] = begin[i];
    } else {
        std::memcpy(out, begin, count);
    }
}

// An integer straight from the block of a file source: a token of an optional
// '-' (when `minus` allows it) and at most 18 digits in the one canonical form,
// ending inside the block, with a value in [lowest, highest], is read and
// converted in one scan. It leaves the same value, tokenBuffer, position, line
// count and lastLine as the general path (seekEof when lenient, the token
// reader, the parser). Any other token, the end of the input and a blank where
// a strict token should start are left unread (only lenient blanks before them
// are skipped, which the general path would skip too) and the result is false:
// the general path then reads and judges them.
//
// This is the careful form, for every case; scanInteger below first tries
// the common one on its own.
template <typename Source>
[[gnu::noinline]] bool scanIntegerCarefully(Source& source, InStream& stream, bool minus, long long lowest,
                                            long long highest, long long& value) {
    if (!stream.strict) scanBlanks(source);
    if (!source.fill()) return false;
    const char* begin = source.at();
    const char* end = source.blockEnd();
    // The sign without a branch: it is as often there as not in random tests.
    const unsigned negative = static_cast<unsigned>(minus) & static_cast<unsigned>(*begin == '-');
    const char* digits = begin + negative;
    unsigned long long magnitude = 0;
    const char* p = end - digits >= 16 ? scanDigitsOf16(digits, end, magnitude)
                                       : scanDigits(digits, end, magnitude);
    // The token must end right here, inside the block.
    if (p == end || !Source::endsToken(*p)) return false;
    const std::size_t count = static_cast<std::size_t>(p - digits);
    if (count == 0 || count > 18 || (*digits == '0' && (count > 1 || negative != 0))) return false;
    // At most 18 digits: the magnitude fits, and so does its negation (-m is ~m + 1).
    const long long sign = static_cast<long long>(negative);
    const long long result = (static_cast<long long>(magnitude) ^ -sign) + sign;
    if (result < lowest || result > highest || static_cast<std::size_t>(p - begin) > stream.maxTokenLength)
        return false;
    stream.lastLine = source.currentLine();
    assign(stream.tokenBuffer, begin, static_cast<std::size_t>(p - begin));
    source.moveTo(p);
    value = result;
    return true;
}

// Bytes that the common cases may look at past the position: a blank, a
// sign, and two windows of 16 bytes (a real's digits before and after its
// point) with the byte after them.
constexpr std::ptrdiff_t WIDE_SCAN_BYTES = 48;

// Takes the token a wide scan found whole in the block, as the general path
// takes one: the line end of a blank skipped before it counted, the line
// recorded, the token copied, the source moved past it.
template <typename Source>
[[gnu::always_inline]] inline void takeScannedToken(Source& source, InStream& stream, const char* at,
                                                    const char* begin, const char* stop) {
    if (begin != at && *at == '\n') source.newLine();
    stream.lastLine = source.currentLine();
    assign(stream.tokenBuffer, begin, static_cast<std::size_t>(stop - begin));
    source.moveTo(stop);
}

// scanIntegerCarefully's common case, inline and without a loop: at most one
// blank before the token (when lenient), at most 15 digits, well inside the
// block. Gives the same result as scanIntegerCarefully when it succeeds;
// leaves everything alone otherwise.
template <typename Source>
[[gnu::always_inline]] inline bool scanIntegerWide(Source& source, InStream& stream, bool minus, long long lowest,
                                                   long long highest, long long& value) {
#ifdef VARDEX_WIDE_DIGITS
    const char* const at = source.at();
    if (source.blockEnd() - at < WIDE_SCAN_BYTES) return false;
    const char* begin = at;
    // Branches, not arithmetic, for what is the same from token to token:
    // the next position then need not wait for the bytes.
    if (!stream.strict && isBlankByte(*at)) begin++;
    // The sign without a branch: it is as often there as not in random tests.
    const unsigned negative = static_cast<unsigned>(minus) & static_cast<unsigned>(*begin == '-');
    const unsigned count = countDigits16(begin, negative);
    const char* const digits = begin + negative;
    const char* const stop = digits + count;
    // No digit (a blank, a second blank, a sign alone, any other byte), a
    // superfluous zero, digits up to the end of the window, or no end of the
    // token after them: the careful path decides.
    if (count - 1 >= 15 - negative || (*digits == '0' && (count > 1 || negative != 0)) || !Source::endsToken(*stop))
        return false;
    // At most 15 digits: the magnitude fits, and so does its negation (-m is ~m + 1).
    const long long magnitude = static_cast<long long>(valueOfDigits16(begin, negative, count));
    const long long sign = static_cast<long long>(negative);
    const long long result = (magnitude ^ -sign) + sign;
    const std::size_t length = static_cast<std::size_t>(stop - begin);
    // Up to 9 digits fit the ranges of all readers (the test folds away), so
    // that the range test waits for the value only for longer numbers.
    const bool nineDigitsFit = lowest <= -999999999 && highest >= 999999999;
    if (((count > 9 || !nineDigitsFit) && (result < lowest || result > highest)) || length > stream.maxTokenLength)
        return false;
    takeScannedToken(source, stream, at, begin, stop);
    value = result;
    return true;
#else
    (void)source, (void)stream, (void)minus, (void)lowest, (void)highest, (void)value;
    return false;
#endif
}

template <typename Source>
[[gnu::always_inline]] inline bool scanInteger(Source& source, InStream& stream, bool minus, long long lowest,
                                               long long highest, long long& value) {
    return scanIntegerWide(source, stream, minus, lowest, highest, value) ||
           scanIntegerCarefully(source, stream, minus, lowest, highest, value);
}

// scanInteger with its arguments, as withBlock calls it: a function object,
// so that it too is kept whole inside the caller's loop.
struct IntegerScan {
    InStream& stream;
    bool minus;
    long long lowest;
    long long highest;
    long long& value;

    template <typename Source>
    [[gnu::always_inline]] bool operator()(Source& source) const {
        return scanInteger(source, stream, minus, lowest, highest, value);
    }
};

[[gnu::always_inline]] inline bool readIntegerFast(InStream& stream, bool minus, long long lowest, long long highest,
                                                   long long& value) {
    return withBlock(stream, IntegerScan{stream, minus, lowest, highest, value});
}

// A real straight from the block of a file source, as scanIntegerWide takes
// an integer: at most one blank before it (when lenient), then an optional
// sign, up to 15 digits, and optionally a point and up to 15 more digits,
// ending a token well inside the block. Up to 19 digits making a whole
// number up to 2^53 are divided exactly (exactQuotient); other digits go
// through the library's conversion of the token's bytes, as the general path
// converts them. Any other token (an exponent, more digits, no digit) is left
// to the general path; so is everything when the source is near the end of
// its block.
template <typename Source>
[[gnu::always_inline]] inline bool scanReal(Source& source, InStream& stream, double& value) {
#ifdef VARDEX_WIDE_DIGITS
    const char* const at = source.at();
    if (source.blockEnd() - at < WIDE_SCAN_BYTES) return false;
    const char* begin = at;
    if (!stream.strict && isBlankByte(*at)) begin++;
    const bool negative = *begin == '-';
    const char* const whole = begin + static_cast<int>(negative || *begin == '+');
    const unsigned wholeCount = countDigits16(whole, 0);
    const char* const point = whole + wholeCount;
    const bool hasPoint = *point == '.';
    const unsigned fractionCount = hasPoint ? countDigits16(point + 1, 0) : 0;
    const char* const stop = hasPoint ? point + 1 + fractionCount : point;
    const unsigned count = wholeCount + fractionCount;
    if (count == 0 || wholeCount == 16 || fractionCount == 16 || !Source::endsToken(*stop)) return false;
    const std::size_t length = static_cast<std::size_t>(stop - begin);
    if (length > stream.maxTokenLength) return false;
    double result;
    bool converted = false;
    if (count <= 19) {
        const std::uint64_t wholeDigits = wholeCount > 0 ? valueOfDigits16(whole, 0, wholeCount) : 0;
        const std::uint64_t fractionDigits = fractionCount > 0 ? valueOfDigits16(point + 1, 0, fractionCount) : 0;
        converted = exactQuotient(wholeDigits * wholePowersOf10[fractionCount] + fractionDigits, fractionCount,
                                  negative, result);
    }
    if (!converted && !convertPlainReal(begin, stop, result)) return false;
    takeScannedToken(source, stream, at, begin, stop);
    value = result;
    return true;
#else
    (void)source, (void)stream, (void)value;
    return false;
#endif
}

[[gnu::always_inline]] inline bool readRealFast(InStream& stream, double& value) {
    return withBlock(stream, [&](auto& source) { return scanReal(source, stream, value); });
}

[[gnu::noinline]] inline double readRealSlow(InStream& stream) {
    if (!stream.strict && stream.seekEof()) stream.quit(_unexpected_eof, "Unexpected end of file - double expected");
    stream.readWordTo(stream.tokenBuffer);
    return stringToDouble(stream, stream.tokenBuffer);
}

// The general path of readInteger, kept out of line so that the fast path
// inlines into the caller's loop.
[[gnu::noinline]] inline int readIntegerSlow(InStream& stream) {
    if (!stream.strict && stream.seekEof()) stream.quit(_unexpected_eof, "Unexpected end of file - int32 expected");
    stream.readWordTo(stream.tokenBuffer);
    const long long value = stringToLongLong(stream, stream.tokenBuffer);
    if (value < INT_MIN || value > INT_MAX) quitExpected(stream, "int32", stream.tokenBuffer);
    return static_cast<int>(value);
}

[[gnu::noinline]] inline long long readLongSlow(InStream& stream) {
    if (!stream.strict && stream.seekEof()) stream.quit(_unexpected_eof, "Unexpected end of file - int64 expected");
    stream.readWordTo(stream.tokenBuffer);
    return stringToLongLong(stream, stream.tokenBuffer);
}

[[gnu::noinline]] inline unsigned long long readUnsignedLongSlow(InStream& stream) {
    if (!stream.strict && stream.seekEof()) stream.quit(_unexpected_eof, "Unexpected end of file - int64 expected");
    stream.readWordTo(stream.tokenBuffer);
    return stringToUnsignedLongLong(stream, stream.tokenBuffer);
}

}  // namespace vardex::detail

// Single values. The fast paths are flattened: every call in them inlined,
// the library's string operations of the token copy too (a large program
// would otherwise keep them as calls), while the general paths stay out of line.

[[gnu::flatten]] inline int InStream::readInteger() {
    long long value;
    if (vardex::detail::readIntegerFast(*this, true, INT_MIN, INT_MAX, value)) return static_cast<int>(value);
    return vardex::detail::readIntegerSlow(*this);
}

inline int InStream::readInt() { return readInteger(); }

[[gnu::flatten]] inline long long InStream::readLong() {
    long long value;
    if (vardex::detail::readIntegerFast(*this, true, LLONG_MIN, LLONG_MAX, value)) return value;
    return vardex::detail::readLongSlow(*this);
}

[[gnu::flatten]] inline unsigned long long InStream::readUnsignedLong() {
    long long value;
    if (vardex::detail::readIntegerFast(*this, false, 0, LLONG_MAX, value))
        return static_cast<unsigned long long>(value);
    return vardex::detail::readUnsignedLongSlow(*this);
}

[[gnu::flatten]] inline double InStream::readReal() {
    double value;
    if (vardex::detail::readRealFast(*this, value)) return value;
    return vardex::detail::readRealSlow(*this);
}

inline double InStream::readDouble() { return readReal(); }

inline int InStream::readInteger(int minv, int maxv, const std::string& variableName) {
    return vardex::detail::checkIntegerRange(*this, readInteger(), minv, maxv, "Integer", variableName);
}

inline int InStream::readInt(int minv, int maxv, const std::string& variableName) {
    return readInteger(minv, maxv, variableName);
}

inline long long InStream::readLong(long long minv, long long maxv, const std::string& variableName) {
    return vardex::detail::checkIntegerRange(*this, readLong(), minv, maxv, "Integer", variableName);
}

inline unsigned long long InStream::readUnsignedLong(unsigned long long minv, unsigned long long maxv,
                                                     const std::string& variableName) {
    return vardex::detail::checkIntegerRange(*this, readUnsignedLong(), minv, maxv, "Unsigned integer",
                                             variableName);
}

inline unsigned long long InStream::readLong(unsigned long long minv, unsigned long long maxv,
                                             const std::string& variableName) {
    return readUnsignedLong(minv, maxv, variableName);
}

template <typename Min, typename Max, typename>
typename InStream::ReadLongResult<Min, Max>::type InStream::readLong(Min minv, Max maxv,
                                                                               const std::string& variableName) {
    using Result = typename ReadLongResult<Min, Max>::type;
    return readLong(static_cast<Result>(minv), static_cast<Result>(maxv), variableName);
}

inline double InStream::readReal(double minv, double maxv, const std::string& variableName) {
    return vardex::detail::checkDoubleRange(*this, readReal(), minv, maxv, "Double", variableName);
}

inline double InStream::readDouble(double minv, double maxv, const std::string& variableName) {
    return readReal(minv, maxv, variableName);
}

inline double InStream::readStrictReal(double minv, double maxv, int minAfterPointDigitCount,
                                       int maxAfterPointDigitCount, const std::string& variableName) {
    if (!strict && seekEof()) quit(_unexpected_eof, "Unexpected end of file - strict double expected");
    readWordTo(tokenBuffer);
    const double value = stringToStrictDouble(*this, tokenBuffer, minAfterPointDigitCount, maxAfterPointDigitCount);
    return vardex::detail::checkDoubleRange(*this, value, minv, maxv, "Strict double", variableName);
}

inline double InStream::readStrictDouble(double minv, double maxv, int minAfterPointDigitCount,
                                         int maxAfterPointDigitCount, const std::string& variableName) {
    return readStrictReal(minv, maxv, minAfterPointDigitCount, maxAfterPointDigitCount, variableName);
}

// Arrays: counted, blank-separated (one SPACE in strict mode), each element
// read with the single-value form.

inline std::vector<int> InStream::readIntegers(int size, int indexBase) {
    return vardex::detail::readArray<int>(*this, "readIntegers", size, indexBase, true,
                                         [this] { return readInteger(); });
}

inline std::vector<int> InStream::readInts(int size, int indexBase) {
    return vardex::detail::readArray<int>(*this, "readInts", size, indexBase, true, [this] { return readInteger(); });
}

inline std::vector<int> InStream::readIntegers(int size, int minv, int maxv, const std::string& variablesName,
                                               int indexBase) {
    return vardex::detail::readArray<int>(*this, "readIntegers", size, indexBase, true,
                                   [&] { return readInteger(minv, maxv, variablesName); });
}

inline std::vector<int> InStream::readInts(int size, int minv, int maxv, const std::string& variablesName,
                                           int indexBase) {
    return vardex::detail::readArray<int>(*this, "readInts", size, indexBase, true,
                                   [&] { return readInt(minv, maxv, variablesName); });
}

inline std::vector<long long> InStream::readLongs(int size, int indexBase) {
    return vardex::detail::readArray<long long>(*this, "readLongs", size, indexBase, true,
                                         [this] { return readLong(); });
}

inline std::vector<long long> InStream::readLongs(int size, long long minv, long long maxv,
                                                  const std::string& variablesName, int indexBase) {
    return vardex::detail::readArray<long long>(*this, "readLongs", size, indexBase, true,
                                         [&] { return readLong(minv, maxv, variablesName); });
}

inline std::vector<unsigned long long> InStream::readUnsignedLongs(int size, int indexBase) {
    return vardex::detail::readArray<unsigned long long>(*this, "readUnsignedLongs", size, indexBase, true,
                                                  [this] { return readUnsignedLong(); });
}

inline std::vector<unsigned long long> InStream::readUnsignedLongs(int size, unsigned long long minv,
                                                                   unsigned long long maxv,
                                                                   const std::string& variablesName, int indexBase) {
    return vardex::detail::readArray<unsigned long long>(*this, "readUnsignedLongs", size, indexBase, true,
                                                  [&] { return readUnsignedLong(minv, maxv, variablesName); });
}

inline std::vector<double> InStream::readReals(int size, int indexBase) {
    return vardex::detail::readArray<double>(*this, "readReals", size, indexBase, true, [this] { return readReal(); });
}

inline std::vector<double> InStream::readDoubles(int size, int indexBase) {
    return vardex::detail::readArray<double>(*this, "readDoubles", size, indexBase, true,
                                         [this] { return readReal(); });
}

inline std::vector<double> InStream::readReals(int size, double minv, double maxv, const std::string& variablesName,
                                               int indexBase) {
    return vardex::detail::readArray<double>(*this, "readReals", size, indexBase, true,
                                      [&] { return readReal(minv, maxv, variablesName); });
}

inline std::vector<double> InStream::readDoubles(int size, double minv, double maxv,
                                                 const std::string& variablesName, int indexBase) {
    return vardex::detail::readArray<double>(*this, "readDoubles", size, indexBase, true,
                                      [&] { return readReal(minv, maxv, variablesName); });
}

inline std::vector<double> InStream::readStrictReals(int size, double minv, double maxv, int minAfterPointDigitCount,
                                                     int maxAfterPointDigitCount, const std::string& variablesName,
                                                     int indexBase) {
    return vardex::detail::readArray<double>(*this, "readStrictReals", size, indexBase, true, [&] {
        return readStrictReal(minv, maxv, minAfterPointDigitCount, maxAfterPointDigitCount, variablesName);
    });
}

inline std::vector<double> InStream::readStrictDoubles(int size, double minv, double maxv,
                                                       int minAfterPointDigitCount, int maxAfterPointDigitCount,
                                                       const std::string& variablesName, int indexBase) {
    return vardex::detail::readArray<double>(*this, "readStrictDoubles", size, indexBase, true, [&] {
        return readStrictReal(minv, maxv, minAfterPointDigitCount, maxAfterPointDigitCount, variablesName);
    });
}

#undef VARDEX_EIGHT_DIGITS
#undef VARDEX_WIDE_DIGITS
#undef VARDEX_EXACT_DECIMALS
