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

inline std::string __vardex_vformat(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string result = FMT_TO_RESULT(fmt, args);
    va_end(args);
    return result;
}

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
    return __vardex_vformat(fmt.c_str(), args...);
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

inline bool __vardex_isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks s once; any byte for which isSeparator holds ends an item. Empty items
// are kept or dropped as asked.
template <typename IsSeparator>
std::vector<std::string> __vardex_splitBy(const std::string& s, IsSeparator isSeparator, bool keepEmpty) {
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
struct __vardex_separatorSet {
    bool member[256] = {};
    explicit __vardex_separatorSet(const std::string& separators) {
        for (char c : separators) member[static_cast<unsigned char>(c)] = true;
    }
    bool operator()(char c) const { return member[static_cast<unsigned char>(c)]; }
};

inline std::vector<std::string> split(const std::string& s, char separator) {
    return __vardex_splitBy(s, [separator](char c) { return c == separator; }, true);
}

inline std::vector<std::string> split(const std::string& s, const std::string& separators) {
    if (separators.empty()) return std::vector<std::string>(1, s);
    return __vardex_splitBy(s, __vardex_separatorSet(separators), true);
}

inline std::vector<std::string> tokenize(const std::string& s, char separator) {
    return __vardex_splitBy(s, [separator](char c) { return c == separator; }, false);
}

inline std::vector<std::string> tokenize(const std::string& s, const std::string& separators) {
    if (separators.empty()) return std::vector<std::string>(1, s);
    return __vardex_splitBy(s, __vardex_separatorSet(separators), false);
}

// s without its leading and trailing blanks (tab, line feed, carriage return, space).
inline std::string trim(const std::string& s) {
    std::size_t first = 0;
    while (first < s.length() && __vardex_isBlank(static_cast<unsigned char>(s[first]))) first++;
    std::size_t last = s.length();
    while (last > first && __vardex_isBlank(static_cast<unsigned char>(s[last - 1]))) last--;
    return s.substr(first, last - first);
}

// Shortens a quoted value to at most 64 characters: first 30, "...", last 31.
static inline std::string __vardex_part(const std::string& s) {
    if (s.length() <= 64) return s;
    return s.substr(0, 30) + "..." + s.substr(s.length() - 31);
}

[[noreturn]] inline void __vardex_expectedButFound(TResult result, std::string expected, std::string found,
                                                   const char* prepend) {
    std::string message;
    if (*prepend != 0)
        message = format("%s: expected '%s', but found '%s'", __vardex_part(prepend).c_str(),
                         __vardex_part(expected).c_str(), __vardex_part(found).c_str());
    else
        message = format("expected '%s', but found '%s'", __vardex_part(expected).c_str(),
                         __vardex_part(found).c_str());
    quit(result, message);
}

[[noreturn]] inline void __vardex_expectedButFound(TResult result, double expected, double found,
                                                   const char* prepend) {
    __vardex_expectedButFound(result, removeDoubleTrailingZeroes(format("%.12f", expected)),
                              removeDoubleTrailingZeroes(format("%.12f", found)), prepend);
}

// Ends with `result` and "<prefix>: expected '<expected>', but found '<found>'";
// offered for std::string, const char*, double, float, long double and (added)
// every integral type but bool, written as vtos writes it. Without a prefix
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
    if constexpr (std::is_floating_point<T>::value)
        __vardex_expectedButFound(result, static_cast<double>(expected), static_cast<double>(found), prepend.c_str());
    else if constexpr (std::is_integral<T>::value)
        __vardex_expectedButFound(result, vtos(expected), vtos(found), prepend.c_str());
    else
        __vardex_expectedButFound(result, std::string(expected), std::string(found), prepend.c_str());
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
static inline std::string compress(const std::string& s) { return __vardex_part(s); }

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

// Whether `stream << value` is well-formed for a T.
template <typename T, typename = void>
struct __vardex_isStreamable : std::false_type {};
template <typename T>
struct __vardex_isStreamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// Whether a T has begin() and end(), as containers do.
template <typename T, typename = void>
struct __vardex_isContainer : std::false_type {};
template <typename T>
struct __vardex_isContainer<
    T, std::void_t<decltype(std::declval<const T&>().begin()), decltype(std::declval<const T&>().end())>>
    : std::true_type {};

// Whether two printer arguments of these types are an iterator range: the same
// iterator type, not a pointer to characters (two C strings are two values)
// and not a pointer to anything but an object.
template <typename T, typename = void>
struct __vardex_isIterator : std::false_type {};
template <typename T>
struct __vardex_isIterator<T, std::void_t<typename std::iterator_traits<T>::iterator_category>> : std::true_type {};

template <typename T>
struct __vardex_isTextPointer {
    typedef typename std::remove_cv<typename std::remove_pointer<T>::type>::type Pointee;
    static constexpr bool value =
        std::is_pointer<T>::value && (std::is_same<Pointee, char>::value || std::is_same<Pointee, signed char>::value ||
                                      std::is_same<Pointee, unsigned char>::value);
};

template <typename First, typename... Rest>
struct __vardex_isIteratorPair : std::false_type {};
template <typename T>
struct __vardex_isIteratorPair<T, T>
    : std::integral_constant<bool, __vardex_isIterator<T>::value && !__vardex_isTextPointer<T>::value &&
                                       (!std::is_pointer<T>::value ||
                                        std::is_object<typename std::remove_pointer<T>::type>::value)> {};

// The elements of a range separated by single blanks (no line end).
template <typename Iterator>
void __vardex_print_range(Iterator first, Iterator last);

// One value as the stream writes it; a container that the stream cannot
// write (a vector, a set) as its elements separated by single blanks.
template <typename T>
void __vardex_print_one(const T& value) {
    if constexpr (!__vardex_isStreamable<T>::value && __vardex_isContainer<T>::value) {
        __vardex_print_range(std::begin(value), std::end(value));
    } else {
        std::cout << value;
    }
}

template <>
inline void __vardex_print_one<std::string>(const std::string& s) {
    std::cout << s;
}

template <typename Iterator>
void __println_range(Iterator first, Iterator last);

inline void println() { std::cout << std::endl; }

// Any number of values separated by single blanks, then the line end. Two
// iterators of the same type print the range between them instead.
template <typename First, typename... Rest>
void println(const First& first, const Rest&... rest) {
    // An array decays, so println(a, a + n) prints the range of a C array.
    if constexpr (__vardex_isIteratorPair<typename std::decay<First>::type,
                                          typename std::decay<Rest>::type...>::value) {
        __println_range<typename std::decay<const First&>::type>(first, rest...);
    } else {
        __vardex_print_one(first);
        ((std::cout << ' ', __vardex_print_one(rest)), ...);
        std::cout << std::endl;
    }
}

// The elements of a range separated by single blanks, then the line end.
template <typename Iterator>
void __println_range(Iterator first, Iterator last) {
    __vardex_print_range(first, last);
    std::cout << std::endl;
}

template <typename Iterator>
void __vardex_print_range(Iterator first, Iterator last) {
    for (Iterator it = first; it != last; ++it) {
        if (it != first) std::cout << ' ';
        __vardex_print_one(*it);
    }
}
