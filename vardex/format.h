// Text helpers: printf-style formatting, value to text, compact powers of ten,
// trimming, splitting, shortening for messages, expected-but-found verdicts and
// the line printers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "verdicts.h"

namespace vardex::detail {

// printf-style formatting of variadic arguments through FMT_TO_RESULT.
inline std::string vformat(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string result = FMT_TO_RESULT(fmt, args);
    va_end(args);
    return result;
}

}  // namespace vardex::detail

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string result = FMT_TO_RESULT(fmt, args);
    va_end(args);
    return result;
}

// The same with the format given as a std::string (taken by value). Limited to
// std::string so that a call with a literal format picks the form above.
template <typename Format, typename... Args,
          typename = typename std::enable_if<std::is_same<Format, std::string>::value>::type>
std::string format(Format fmt, Args... args) {
    return vardex::detail::vformat(fmt.c_str(), args...);
}

// Decimal text of a value. Integers are written digit by digit from the
// absolute value of each remainder, so the most negative value prints exactly;
// other values (double) use one reused text stream with its default format and
// give the first blank-delimited word.
template <typename T>
std::string vtos(const T& value) {
    if constexpr (std::is_integral<T>::value) {
        if (value == 0) return "0";
        std::string digits;
        T rest = value;
        while (rest != 0) {
            int digit = static_cast<int>(rest % 10);
            digits += static_cast<char>('0' + (digit < 0 ? -digit : digit));
            rest /= 10;
        }
        if (value < T(0)) digits += '-';
        return std::string(digits.rbegin(), digits.rend());
    } else {
        static std::stringstream stream;
        stream.str(std::string());
        stream.clear();
        stream << value;
        std::string word;
        stream >> word;
        return word;
    }
}

// Large round integers in the forms 10^k, -10^k and m*10^k (from seven
// trailing zeros on); any other value in plain decimal.
template <typename T>
std::string toHumanReadableString(const T& n) {
    if (n == 0) return "0";
    T mantissa = n;
    int zeros = 0;
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        zeros++;
    }
    if (zeros >= 7) {
        if (mantissa == 1) return "10^" + vtos(zeros);
        if constexpr (std::is_signed<T>::value)
            if (mantissa == -1) return "-10^" + vtos(zeros);
        return vtos(mantissa) + "*10^" + vtos(zeros);
    }
    return vtos(n);
}

// Drops trailing zeros of a text holding a point, then appends one "0":
// the %.10f texts of 0.5 and 2 become 0.50 and 2.0.
static inline std::string removeDoubleTrailingZeroes(std::string value) {
    while (!value.empty() && value.back() == '0' && value.find('.') != std::string::npos)
        value.pop_back();
    return value + '0';
}

namespace vardex::detail {

// TAB, LF, CR or SPACE.
inline bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks s once; any byte for which isSeparator holds ends an item. Empty items
// are kept or dropped as asked.
template <typename IsSeparator>
std::vector<std::string> splitBy(const std::string& s, IsSeparator isSeparator, bool keepEmpty) {
    std::vector<std::string> items;
    std::string item;
    for (char c : s) {
        if (isSeparator(c)) {
            if (keepEmpty || !item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (keepEmpty || !item.empty()) items.push_back(item);
    return items;
}

// A byte-set separator test: one table lookup per byte.
struct SeparatorSet {
    bool member[256] = {};
    explicit SeparatorSet(const std::string& separators) {
        for (char c : separators) member[static_cast<unsigned char>(c)] = true;
    }
    bool operator()(char c) const { return member[static_cast<unsigned char>(c)]; }
};

}  // namespace vardex::detail

inline std::vector<std::string> split(const std::string& s, char separator) {
    return vardex::detail::splitBy(s, [separator](char c) { return c == separator; }, true);
}

inline std::vector<std::string> split(const std::string& s, const std::string& separators) {
    if (separators.empty()) return std::vector<std::string>(1, s);
    return vardex::detail::splitBy(s, vardex::detail::SeparatorSet(separators), true);
}

inline std::vector<std::string> tokenize(const std::string& s, char separator) {
    return vardex::detail::splitBy(s, [separator](char c) { return c == separator; }, false);
}

inline std::vector<std::string> tokenize(const std::string& s, const std::string& separators) {
    if (separators.empty()) return std::vector<std::string>(1, s);
    return vardex::detail::splitBy(s, vardex::detail::SeparatorSet(separators), false);
}

// s without its leading and trailing blanks (tab, line feed, carriage return, space).
inline std::string trim(const std::string& s) {
    using vardex::detail::isBlank;
    std::size_t first = 0;
    while (first < s.length() && isBlank(static_cast<unsigned char>(s[first]))) first++;
    std::size_t last = s.length();
    while (last > first && isBlank(static_cast<unsigned char>(s[last - 1]))) last--;
    return s.substr(first, last - first);
}

namespace vardex::detail {

// Shortens a quoted value to at most 64 characters: first 30, "...", last 31.
inline std::string part(const std::string& s) {
    if (s.length() <= 64) return s;
    return s.substr(0, 30) + "..." + s.substr(s.length() - 31);
}

[[noreturn]] inline void expectedButFound(TResult result, std::string expected, std::string found,
                                          const char* prepend) {
    std::string message;
    if (*prepend != 0)
        message = format("%s: expected '%s', but found '%s'", part(prepend).c_str(), part(expected).c_str(),
                         part(found).c_str());
    else
        message = format("expected '%s', but found '%s'", part(expected).c_str(), part(found).c_str());
    quit(result, message);
}

[[noreturn]] inline void expectedButFound(TResult result, double expected, double found, const char* prepend) {
    expectedButFound(result, removeDoubleTrailingZeroes(format("%.12f", expected)),
                     removeDoubleTrailingZeroes(format("%.12f", found)), prepend);
}

}  // namespace vardex::detail

// Ends with `result` and "<prefix>: expected '<expected>', but found '<found>'";
// offered for std::string, const char*, double, float, long double and every
// integral type but bool, written as vtos writes it. Without a prefix
// format the message starts with "expected".
template <typename T>
[[noreturn]] void expectedButFound(TResult result, T expected, T found, const char* prependFormat = "", ...) {
    static_assert(std::is_same<T, std::string>::value || std::is_same<T, const char*>::value ||
                      std::is_same<T, double>::value || std::is_same<T, float>::value ||
                      std::is_same<T, long double>::value ||
                      (std::is_integral<T>::value && !std::is_same<T, bool>::value),
                  "expectedButFound is offered for std::string, const char*, double, float, long double and "
                  "integral types");
    std::va_list args;
    va_start(args, prependFormat);
    std::string prepend = FMT_TO_RESULT(prependFormat, args);
    va_end(args);
    using vardex::detail::expectedButFound;
    if constexpr (std::is_floating_point<T>::value)
        expectedButFound(result, static_cast<double>(expected), static_cast<double>(found), prepend.c_str());
    else if constexpr (std::is_integral<T>::value)
        expectedButFound(result, vtos(expected), vtos(found), prepend.c_str());
    else
        expectedButFound(result, std::string(expected), std::string(found), prepend.c_str());
}

// Message helpers for a program's own messages.

// The number with its English ordinal suffix: 1st, 2nd, 3rd, 4th, 11th, 12th,
// 13th, 21st, 102nd, 111th, 0th; a negative number keeps its sign (-1st).
inline std::string englishEnding(int x) {
    const long long lastTwo = (x < 0 ? -static_cast<long long>(x) : static_cast<long long>(x)) % 100;
    const char* suffix = "th";
    if (lastTwo / 10 != 1) {
        if (lastTwo % 10 == 1) suffix = "st";
        if (lastTwo % 10 == 2) suffix = "nd";
        if (lastTwo % 10 == 3) suffix = "rd";
    }
    return vtos(x) + suffix;
}

// A value shortened for a message as quoted values are: at most 64 characters,
// the first 30, "..." and the last 31.
inline std::string compress(const std::string& s) { return vardex::detail::part(s); }

// ASCII letters changed; every other byte, those above 127 included, stays.
inline std::string upperCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

inline std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The text vtos gives, for integral and floating-point values.
template <typename T>
std::string toString(const T& value) {
    static_assert((std::is_integral<T>::value && !std::is_same<T, bool>::value) || std::is_floating_point<T>::value,
                  "toString takes integral and floating-point values");
    return vtos(value);
}

// Printers to standard output; a line ends with a line feed and a flush.

namespace vardex::detail {

// Whether `stream << value` is well-formed for a T.
template <typename T, typename = void>
struct IsStreamable : std::false_type {};
template <typename T>
struct IsStreamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// Whether a T has begin() and end(), as containers do.
template <typename T, typename = void>
struct IsContainer : std::false_type {};
template <typename T>
struct IsContainer<T, std::void_t<decltype(std::declval<const T&>().begin()), decltype(std::declval<const T&>().end())>>
    : std::true_type {};

// Whether two printer arguments of these types are an iterator range: the same
// iterator type, not a pointer to characters (two C strings are two values)
// and not a pointer to anything but an object.
template <typename T, typename = void>
struct IsIterator : std::false_type {};
template <typename T>
struct IsIterator<T, std::void_t<typename std::iterator_traits<T>::iterator_category>> : std::true_type {};

template <typename T>
struct IsTextPointer {
    typedef typename std::remove_cv<typename std::remove_pointer<T>::type>::type Pointee;
    static constexpr bool value =
        std::is_pointer<T>::value && (std::is_same<Pointee, char>::value || std::is_same<Pointee, signed char>::value ||
                                      std::is_same<Pointee, unsigned char>::value);
};

template <typename First, typename... Rest>
struct IsIteratorPair : std::false_type {};
template <typename T>
struct IsIteratorPair<T, T>
    : std::integral_constant<bool, IsIterator<T>::value && !IsTextPointer<T>::value &&
                                       (!std::is_pointer<T>::value ||
                                        std::is_object<typename std::remove_pointer<T>::type>::value)> {};

// The elements of a range separated by single blanks (no line end).
template <typename Iterator>
void printRange(Iterator first, Iterator last);

// One value as the stream writes it; a container that the stream cannot
// write (a vector, a set) as its elements separated by single blanks.
template <typename T>
void printOne(const T& value) {
    if constexpr (!IsStreamable<T>::value && IsContainer<T>::value) {
        printRange(std::begin(value), std::end(value));
    } else {
        std::cout << value;
    }
}

template <typename Iterator>
void printRange(Iterator first, Iterator last) {
    for (Iterator it = first; it != last; ++it) {
        if (it != first) std::cout << ' ';
        printOne(*it);
    }
}

// The elements of a range separated by single blanks, then the line end.
template <typename Iterator>
void printlnRange(Iterator first, Iterator last) {
    printRange(first, last);
    std::cout << std::endl;
}

}  // namespace vardex::detail

inline void println() { std::cout << std::endl; }

// Any number of values separated by single blanks, then the line end. Two
// iterators of the same type print the range between them instead.
template <typename First, typename... Rest>
void println(const First& first, const Rest&... rest) {
    using namespace vardex::detail;
    // An array decays, so println(a, a + n) prints the range of a C array.
    if constexpr (IsIteratorPair<typename std::decay<First>::type, typename std::decay<Rest>::type...>::value) {
        printlnRange<typename std::decay<const First&>::type>(first, rest...);
    } else {
        printOne(first);
        ((std::cout << ' ', printOne(rest)), ...);
        std::cout << std::endl;
    }
}
