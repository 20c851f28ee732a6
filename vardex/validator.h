// The validator: registration with a strict test input on standard input, the
// test set and group from the command line, bounds hits of named values,
// features, and the test overview log written at exit.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform.h"
#include "verdicts.h"
#include "instream.h"

struct ValidatorBoundsHit {
    static constexpr double EPS = 1e-12;   // distance that counts as touching a double bound

    bool minValueHit = false;
    bool maxValueHit = false;

    ValidatorBoundsHit(bool minHit = false, bool maxHit = false) : minValueHit(minHit), maxValueHit(maxHit) {}

    ValidatorBoundsHit merge(const ValidatorBoundsHit& other) const {
        return ValidatorBoundsHit(minValueHit || other.minValueHit, maxValueHit || other.maxValueHit);
    }
};

namespace vardex::detail {

// A digit or a byte below SPACE (bytes 0x80..0xFF too, compared as signed).
inline bool hasRestrictedChar(const std::string& name, bool digitsRestricted) {
    for (char c : name)
        if (static_cast<signed char>(c) < ' ' || (digitsRestricted && c >= '0' && c <= '9')) return true;
    return false;
}

// A name of at most 16 bytes as two words that hold every byte of it, read
// with the NUL that ends a string's characters: two loads that may overlap
// (7 to 16 bytes, or 3 to 6), or one of two bytes (1 or 2). Two names of the
// same length are the same exactly when their keys are: no loop and no
// library call for a name compared at every read of a validator's loop.
struct NameKey {
    std::uint64_t first = 0;
    std::uint64_t last = 0;

    // text holds size characters and a NUL after them.
    static NameKey of(const char* text, std::size_t size) {
        NameKey key;
        if (size >= 7) {
            std::memcpy(&key.first, text, 8);
            std::memcpy(&key.last, text + size - 7, 8);
        } else if (size >= 3) {
            std::uint32_t first, last;
            std::memcpy(&first, text, 4);
            std::memcpy(&last, text + size - 3, 4);
            key.first = first;
            key.last = last;
        } else if (size > 0) {
            std::uint16_t both;
            std::memcpy(&both, text, 2);
            key.first = both;
        }
        return key;
    }

    bool operator==(const NameKey& other) const { return ((first ^ other.first) | (last ^ other.last)) == 0; }
};

// The last entry that Validator::addBoundsHit recorded: its name, its flags
// after that call, and the size of the map then.
class LastBoundsHit {
public:
    static constexpr std::size_t KEYED = 16;   // longer names are compared whole

    // hitFlags: bit 0 the minimum hit, bit 1 the maximum.
    bool covers(const std::string& name, unsigned hitFlags, std::size_t mapSize) const {
        // One branch for the tests that hold at nearly every read.
        const std::size_t size = name.size();
        if (((hitFlags & ~flags) | (mapSize ^ sizeThen) | (size ^ nameSize)) != 0) return false;
        if (size <= KEYED) return NameKey::of(name.data(), size) == key;
        return name == lastName;
    }

    void remember(const std::string& name, ValidatorBoundsHit recorded, std::size_t mapSize) {
        if (lastName != name) lastName = name;
        nameSize = name.size();
        key = NameKey::of(lastName.data(), nameSize);
        flags = static_cast<unsigned>(recorded.minValueHit) | static_cast<unsigned>(recorded.maxValueHit) << 1;
        sizeThen = mapSize;
    }

private:
    std::string lastName;
    std::size_t nameSize = 0;
    NameKey key;
    unsigned flags = 0;                        // bit 0 the minimum hit, bit 1 the maximum
    std::size_t sizeThen = static_cast<std::size_t>(-1);   // no map has this size: nothing remembered yet
};

}  // namespace vardex::detail

class Validator {
public:
    bool initialized = false;                 // registered with its command line
    std::string _testset = "tests";           // --testset
    std::string _group;                       // --group
    std::string testOverviewLogFileName;      // --testOverviewLogFileName; empty: no log
    std::map<std::string, ValidatorBoundsHit> boundsHitByName;
    std::set<std::string> features;
    std::set<std::string> hitFeatures;

private:
    vardex::detail::LastBoundsHit lastBoundsHit;

    // The name test and the look-up, out of line so that the shortcut inlines.
    [[gnu::noinline]] void recordBoundsHit(const std::string& name, bool minHit, bool maxHit) {
        if (vardex::detail::hasRestrictedChar(name, true)) return;
        ValidatorBoundsHit& recorded = boundsHitByName[name];
        recorded = recorded.merge(ValidatorBoundsHit(minHit, maxHit));
        lastBoundsHit.remember(name, recorded, boundsHitByName.size());
    }

public:

    std::string testset() const {
        if (!initialized)
            vardex::detail::fail("Validator::testset(): the test set is known only to a validator registered with "
                          "registerValidation(argc, argv)");
        return _testset;
    }

    std::string group() const {
        if (!initialized)
            vardex::detail::fail("Validator::group(): the group is known only to a validator registered with "
                          "registerValidation(argc, argv)");
        return _group;
    }

    // Names holding a digit or a control or non-ASCII byte are not recorded.
    // A validator reads the same name over and over, and most values touch no
    // bound: a hit that the last recorded entry already holds changes nothing,
    // so it is dropped without the name test and the look-up. The shortcut
    // holds only while the map still has the size it had then (an entry
    // removed from outside drops it); it keeps no pointer into the map.
    void addBoundsHit(const std::string& name, ValidatorBoundsHit hit) {
        noteBoundsHit(name, hit.minValueHit, hit.maxValueHit);
    }

    // The same with the two flags apart, as the readers call it: a hit built
    // as a structure was kept in memory between the reads of a loop, and each
    // read waited for the last one's to be stored and loaded again.
    void noteBoundsHit(const std::string& name, bool minHit, bool maxHit) {
        const unsigned hitFlags = static_cast<unsigned>(minHit) | static_cast<unsigned>(maxHit) << 1;
        if (!lastBoundsHit.covers(name, hitFlags, boundsHitByName.size())) recordBoundsHit(name, minHit, maxHit);
    }

    void addFeature(const std::string& feature) {
        if (features.count(feature)) vardex::detail::fail("Feature " + feature + " registered twice.");
        if (vardex::detail::hasRestrictedChar(feature, false))
            vardex::detail::fail("Feature name '" + feature + "' contains restricted characters.");
        features.insert(feature);
    }

    void feature(const std::string& feature) {
        if (vardex::detail::hasRestrictedChar(feature, false))
            vardex::detail::fail("Feature name '" + feature + "' contains restricted characters.");
        if (!features.count(feature))
            vardex::detail::fail("Feature " + feature + " didn't registered via addFeature(feature).");
        hitFeatures.insert(feature);
    }

    std::string getBoundsHitLog() const {
        std::string log;
        for (const auto& [name, hit] : boundsHitByName) {
            log += "\"" + name + "\":";
            if (hit.minValueHit) log += " min-value-hit";
            if (hit.maxValueHit) log += " max-value-hit";
            log += "\n";
        }
        return log;
    }

    std::string getFeaturesLog() const {
        std::string log;
        for (const std::string& feature : features) {
            log += "feature \"" + feature + "\":";
            if (hitFeatures.count(feature)) log += " hit";
            log += "\n";
        }
        return log;
    }

    // Written once, at the end of the run; a second call writes nothing.
    void writeTestOverviewLog() {
        if (std::optional<std::string> failure = tryWriteTestOverviewLog()) vardex::detail::fail(*failure);
    }

    // The same, giving the failure to report instead of reporting it.
    std::optional<std::string> tryWriteTestOverviewLog() {
        if (testOverviewLogFileName.empty()) return std::nullopt;
        const std::string fileName = testOverviewLogFileName;
        testOverviewLogFileName.clear();
        std::FILE* log = std::fopen(fileName.c_str(), "w");
        if (log == nullptr) return "Validator::writeTestOverviewLog: can't test overview log to (" + fileName + ")";
        std::fprintf(log, "%s%s", getBoundsHitLog().c_str(), getFeaturesLog().c_str());
        if (std::fclose(log) != 0)
            return "Validator::writeTestOverviewLog: can't close test overview log file (" + fileName + ")";
        return std::nullopt;
    }
};

extern Validator& validator;   // a part of the state (state.h)

inline void addFeature(const std::string& feature) {
    if (vardexMode != _validator) quit(_fail, "Features are supported in validators only.");
    validator.addFeature(feature);
}

inline void feature(const std::string& feature) {
    if (vardexMode != _validator) quit(_fail, "Features are supported in validators only.");
    validator.feature(feature);
}

inline void registerValidation() {
    vardex::detail::ensurePreconditions();
    vardexMode = _validator;
    vardex::detail::setBinary(stdin);
    // The test is standard input: a closed one is no test at all, not an empty one.
    if (!vardex::detail::standardInputOpen()) quit(_fail, "Standard input is closed");
    inf.init(stdin, _input);
    inf.strict = true;
}

namespace vardex::detail {
// The validator's options, shown by its usage message and its help.
inline const char* const validatorArguments =
    "[--testset testset] [--group group] [--testOverviewLogFileName fileName]";
}  // namespace vardex::detail

inline void registerValidation(int argc, char* argv[]) {
    if (argc > 1 && !std::strcmp("--help", argv[1])) {
        vardex::detail::ensurePreconditions();
        vardexMode = _validator;
        vardex::detail::help(vardex::detail::validatorArguments);
    }
    registerValidation();
    validator.initialized = true;
    const std::string usage =
        std::string("Validator must be run with the following arguments: ") + vardex::detail::validatorArguments;
    // The three options are tested one after another at each position, each on
    // the argument the previous test may have advanced to.
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp("--testset", argv[i])) {
            if (i + 1 < argc && std::strlen(argv[i + 1]) > 0)
                validator._testset = argv[++i];
            else
                quit(_fail, usage);
        }
        if (!std::strcmp("--group", argv[i])) {
            if (i + 1 < argc)
                validator._group = argv[++i];
            else
                quit(_fail, usage);
        }
        if (!std::strcmp("--testOverviewLogFileName", argv[i])) {
            if (i + 1 < argc)
                validator.testOverviewLogFileName = argv[++i];
            else
                quit(_fail, usage);
        }
    }
}
