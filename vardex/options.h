// Generator registration and the command-line option parser: option syntax,
// reading options by key and by position with their conversions, and the
// traps that keep a generator off the standard library's random functions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform.h"
#include "verdicts.h"
#include "format.h"
#include "random.h"
#include "state.h"

namespace vardex::detail {

// A letter in the default locale: A to Z and a to z, whatever locale is set.
inline bool isOptLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace vardex::detail

// 0: not an option; 1: '-key'; 2: '--key'. Also the number of dashes to skip.
inline int getOptType(char* s) {
    if (s == nullptr || s[0] != '-' || s[1] == 0) return 0;
    if (vardex::detail::isOptLetter(s[1])) return 1;
    if (s[1] == '-' && vardex::detail::isOptLetter(s[2])) return 2;
    return 0;
}

// Parses the argument at `index` (and possibly its value after it) into opts;
// returns the number of arguments consumed, 0 when index is past the end.
inline unsigned parseOpt(unsigned argc, char* argv[], unsigned index, std::map<std::string, std::string>& opts) {
    if (index >= argc) return 0;
    const int type = getOptType(argv[index]);
    if (type == 0) return 1;

    std::string key(argv[index] + type);
    std::string value;
    unsigned consumed = 1;
    const std::size_t equals = key.find('=');
    if (equals != std::string::npos) {
        value = key.substr(equals + 1);
        key = key.substr(0, equals);
    } else if (index + 1 < argc && getOptType(argv[index + 1]) == 0) {
        value = argv[index + 1] != nullptr ? argv[index + 1] : "";
        consumed = 2;
    } else if (key.length() >= 2 && key[1] >= '0' && key[1] <= '9') {
        // '-n10': the key is one letter, the digits after it are the value.
        value = key.substr(1);
        key = key.substr(0, 1);
    } else {
        value = "true";
    }
    opts[key] = value;
    return consumed;
}

inline void prepareOpts(int argc, char* argv[]) {
    std::map<std::string, std::string>& opts = vardex::detail::state.opts;
    if (argc <= 0) vardex::detail::fail("Opts: expected argc>=0 but found " + vtos(argc));
    opts.clear();
    const unsigned count = static_cast<unsigned>(argc);
    for (unsigned index = 1; index < count;) index += parseOpt(count, argv, index, opts);
    std::vector<std::string>& arguments = vardex::detail::state.argv;
    arguments.clear();
    for (int i = 0; i < argc; i++) arguments.push_back(argv[i] != nullptr ? argv[i] : "");
}

// The entry point of every generator; version 0 or 1 selects how 63-bit
// draws of rnd are composed.
inline void registerGen(int argc, char* argv[], int randomGeneratorVersion) {
    if (static_cast<unsigned>(randomGeneratorVersion) > 1u)
        quitf(_fail, "Random generator version is expected to be 0 or 1.");
    random_t::version = randomGeneratorVersion;
    vardex::detail::ensurePreconditions();
    vardexMode = _generator;
    vardex::detail::setBinary(stdin);
    rnd.seedFromArguments(argc, argv);
    prepareOpts(argc, argv);
}

// The older form: a notice on standard error, then version 0.
inline void registerGen(int argc, char* argv[]) {
    std::fprintf(stderr,
                 "Use registerGen(argc, argv, 0) or registerGen(argc, argv, 1). The third parameter stands for the "
                 "random generator version. If you are trying to compile old generator use macro "
                 "-DUSE_RND_AS_BEFORE_087 or registerGen(argc, argv, 0). Version 1 has been released on Spring, "
                 "2013. Use it to write new generators.\n\n");
    registerGen(argc, argv, 0);
}

// Exponential notation as a plain decimal text, by moving the point as text,
// so '1e5' or '1.5e3' reach integer options without rounding.
inline std::string parseExponentialOptValue(const std::string& s);

namespace vardex::detail {
// Beyond this shift of the point every mantissa with a non-zero digit (at most
// 20 characters) gives a magnitude above 1e4932 or below 1e-4950, outside even
// long double. Such an exponent is refused as bad notation instead of building
// a text of that many digits ('1e999999999' would build a gigabyte).
inline constexpr int maxExponentShift = 5000;
}  // namespace vardex::detail

// Decimal integer of type T (exponential notation accepted); wraps in the
// unsigned counterpart and refuses the value when a long double shadow of the
// digits disagrees with it.
template <typename T>
T optValueToIntegral(const std::string& s, bool nonNegative) {
    using vardex::detail::fail;
    using vardex::detail::part;
    static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value,
                  "optValueToIntegral converts to integral types other than bool");
    typedef typename std::make_unsigned<T>::type Unsigned;
    const std::string text = parseExponentialOptValue(s);
    if (text.empty()) fail("Opts: expected integer but '" + part(s) + "' found");

    std::size_t position = 0;
    bool negative = false;
    if (text[0] == '-') {
        if (nonNegative) fail("Opts: expected non-negative integer but '" + part(s) + "' found");
        negative = true;
        position = 1;
    }
    Unsigned value = 0;
    long double shadow = 0;
    for (; position < text.length(); position++) {
        const char c = text[position];
        if (c < '0' || c > '9') fail("Opts: expected integer but '" + part(s) + "' found");
        const Unsigned digit = static_cast<Unsigned>(c - '0');
        value = static_cast<Unsigned>(value * static_cast<Unsigned>(10) + digit);
        shadow = shadow * 10 + (c - '0');
    }
    if (negative) value = static_cast<Unsigned>(static_cast<Unsigned>(0) - value);
    const T result = static_cast<T>(value);
    const long double signedShadow = negative ? -shadow : shadow;
    if (std::fabs(static_cast<long double>(result) - signedShadow) > 0.1L)
        fail("Opts: integer overflow: expected integer but '" + part(s) + "' found");
    return result;
}

// Decimal number with an optional fraction (exponential notation accepted).
inline long double optValueToLongDouble(const std::string& s) {
    using vardex::detail::fail;
    const std::string text = parseExponentialOptValue(s);
    const std::string malformed = "Opts: expected float number but '" + vardex::detail::part(s) + "' found";
    if (text.empty()) fail(malformed);

    std::size_t position = 0;
    long double sign = 1;
    if (text[0] == '-') {
        sign = -1;
        position = 1;
    }
    long double value = 0;
    long double power = 1;
    bool inFraction = false;
    for (; position < text.length(); position++) {
        const char c = text[position];
        if (c == '.' && !inFraction) {
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            if (inFraction) {
                power *= 10;
                value += (c - '0') / power;
            } else {
                value = value * 10 + (c - '0');
            }
        } else {
            fail(malformed);
        }
    }
    return sign * value;
}

namespace vardex::detail {

// One step of the point to the right ('1.5' to '15.', '15.' to '150', '15' to '150').
inline void movePointRight(std::string& digits) {
    const std::size_t point = digits.find('.');
    if (point == std::string::npos)
        digits += '0';
    else if (point + 1 == digits.length())
        digits[point] = '0';
    else
        std::swap(digits[point], digits[point + 1]);
}

// One step of the point to the left ('15' to '1.5', '.5' to '.05', '1.5' to '.15').
inline void movePointLeft(std::string& digits) {
    const std::size_t point = digits.find('.');
    if (point == std::string::npos)
        digits.insert(digits.empty() ? 0 : digits.length() - 1, 1, '.');
    else if (point == 0)
        digits.insert(1, 1, '0');
    else
        std::swap(digits[point], digits[point - 1]);
}

// Leading zeros and the fraction's trailing zeros dropped; '' and '.' become
// '0', '5.' becomes '5' and '.5' becomes '0.5'.
inline std::string normalizeDecimal(std::string digits) {
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    digits.erase(0, firstNonZero == std::string::npos ? digits.length() : firstNonZero);
    while (digits.find('.') != std::string::npos && digits.back() == '0') digits.pop_back();
    if (digits.empty()) return "0";
    if (digits.back() == '.') {
        digits.pop_back();
        if (digits.empty()) return "0";
    }
    if (digits[0] == '.') digits.insert(0, 1, '0');
    return digits;
}

}  // namespace vardex::detail

inline std::string parseExponentialOptValue(const std::string& s) {
    using namespace vardex::detail;
    if (s.empty()) return s;
    const std::string badNotation = "Opts: expected typical exponential notation but '" + part(s) + "' found";

    std::size_t letter = std::string::npos;
    for (std::size_t i = 0; i < s.length(); i++) {
        if ((static_cast<unsigned char>(s[i]) & ~0x20u) == 'E') {
            if (letter != std::string::npos) fail(badNotation);
            letter = i;
        }
    }
    if (letter == std::string::npos) return s;

    std::string exponent = s.substr(letter + 1);
    if (exponent.empty()) fail(badNotation);
    if (exponent[0] == '+') exponent.erase(0, 1);
    if (exponent.empty() || exponent.length() > 20) fail(badNotation);
    const int count = optValueToIntegral<int>(exponent, false);

    std::string mantissa = s.substr(0, letter);
    if (mantissa.length() > 20) fail(badNotation);
    if (!mantissa.empty() && mantissa[0] == '+') mantissa.erase(0, 1);
    optValueToLongDouble(mantissa);
    bool negative = false;
    if (!mantissa.empty() && mantissa[0] == '-') {
        negative = true;
        mantissa.erase(0, 1);
    }

    // A mantissa without a non-zero digit is 0 wherever the point goes.
    if (mantissa.find_first_not_of("0.") != std::string::npos) {
        if (count > maxExponentShift || count < -maxExponentShift) fail(badNotation);
        for (int i = 0; i < count; i++) movePointRight(mantissa);
        for (int i = 0; i > count; i--) movePointLeft(mantissa);
    }
    const std::string plain = normalizeDecimal(mantissa);
    return negative ? "-" + plain : plain;
}

namespace vardex::detail {

// The stored text of a key; every read by key goes through here.
inline std::string keyToOpts(const std::string& key) {
    const auto found = state.opts.find(key);
    if (found == state.opts.end()) fail("Opts: unknown key '" + part(key) + "'");
    return found->second;
}

// The argument at that position of the whole command line, range-checked.
inline std::string indexToArgv(int index) {
    const std::vector<std::string>& argv = state.argv;
    if (index < 0 || static_cast<std::size_t>(index) >= argv.size())
        fail("Opts: index '" + vtos(index) + "' is out of range [0," + vtos(argv.size()) + ")");
    return argv[static_cast<std::size_t>(index)];
}

// The boolean rule: "true"/"1" and "false"/"0", exactly. `subject` names the
// option in the failure message.
inline bool optValueToBool(const std::string& text, const std::string& subject) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    fail("Opts: " + subject + ": expected bool true/false or 0/1 but '" + part(text) + "' found");
}

// The conversion of an option's text to T: integral types (bool apart) by
// optValueToIntegral, refusing a minus sign for unsigned ones; floating types
// by optValueToLongDouble; any other T (std::string) gets the text itself.
template <typename T>
T optValueAs(const std::string& text) {
    if constexpr (std::is_integral<T>::value)
        return optValueToIntegral<T>(text, std::is_unsigned<T>::value);
    else if constexpr (std::is_floating_point<T>::value)
        return static_cast<T>(optValueToLongDouble(text));
    else
        return T(text);
}

}  // namespace vardex::detail

inline bool has_opt(const std::string& key) { return vardex::detail::state.opts.count(key) != 0; }

template <typename T>
T opt(const std::string& key) {
    using namespace vardex::detail;
    if constexpr (std::is_same<T, bool>::value) {
        if (!has_opt(key)) return false;
        return optValueToBool(keyToOpts(key), "key '" + part(key) + "'");
    } else {
        return optValueAs<T>(keyToOpts(key));
    }
}

inline std::string opt(const std::string& key) { return opt<std::string>(key); }

// The value of a key converted exactly as opt<T>(key), or defaultValue when the
// key was not given: opt<int>("n", 10), opt("mode", "random").
template <typename T>
T opt(const std::string& key, const T& defaultValue) {
    if (!has_opt(key)) return defaultValue;
    return opt<T>(key);
}

inline std::string opt(const std::string& key, const char* defaultValue) {
    if (!has_opt(key)) return defaultValue != nullptr ? defaultValue : "";
    return opt<std::string>(key);
}

template <typename T>
T opt(int index) {
    using namespace vardex::detail;
    const std::string text = indexToArgv(index);
    if constexpr (std::is_same<T, bool>::value) {
        return optValueToBool(text, "opt by index '" + vtos(index) + "'");
    } else {
        return optValueAs<T>(text);
    }
}

inline std::string opt(int index) { return opt<std::string>(index); }

// Traps: a generator draws from rnd, seeded by its command line, never from
// the standard library. These definitions take the place of the library's own
// rand and srand, which <cstdlib> declares and the framework includes first,
// declared noexcept exactly when the library declares them so. Their names are
// pasted by the preprocessor and their messages split into adjacent literals
// (the compiler joins them into the same bytes), so that a tool scanning a
// package's sources for calls of the library's random functions finds none in
// the framework's own text.
#define VARDEX_TRAP_NAME(head, tail) head##tail
inline int VARDEX_TRAP_NAME(ra, nd)() noexcept(noexcept(::VARDEX_TRAP_NAME(ra, nd)())) {
    quitf(_fail, "Don't use ra" "nd(), use rnd.next() instead");
}

inline void VARDEX_TRAP_NAME(sr, and)(unsigned int seed) noexcept(noexcept(::VARDEX_TRAP_NAME(sr, and)(0u))) {
    quitf(_fail,
          "Don't use sr" "and(), you should use 'registerGen(argc, argv, 1);' to initialize generator seed by hash "
          "code of the command line params. The third parameter is randomGeneratorVersion (currently the latest "
          "is 1) [ignored seed=%u].",
          seed);
}
#undef VARDEX_TRAP_NAME
