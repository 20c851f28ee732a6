// A checker, validator or interactor that runs a script of reads, registered
// through the real entry points with its real command line.
//
// VARDEX_ROLE: checker (default), validator, validator-plain (registerValidation()
// without the command line) or interactor.
// VARDEX_READS: operations separated by ';', fields by blanks; "~" is the empty
// name. Each operation is "<stream> <reader> [arguments]" with stream inf, ouf,
// ans or lenient:<text> (a non-strict stream over the text), for example
// "ouf readInt 1 100 n" or "inf readInts 3 1 100 a 1". Other operations:
// "addFeature <name>", "feature <name>", "testset", "group",
// "guard-off" (disableFinalizeGuard).
//
// Every value read is collected; at the end a checker or interactor reports
// them with quit(_ok), the interactor also writes them to tout, and a validator
// prints them to standard output and returns.
#include "vardex.h"

#include <memory>

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string name(const std::string& field) { return field == "~" ? "" : field; }

std::string text(double value) { return format("%.17g", value); }
template <typename T>
std::string text(const T& value) {
    return vtos(value);
}

template <typename T>
std::string joined(const std::vector<T>& values) {
    std::string result;
    for (const T& value : values) result += (result.empty() ? "" : ",") + text(value);
    return result;
}

InStream& streamNamed(const std::string& field, std::unique_ptr<InStream>& local) {
    if (field == "inf") return inf;
    if (field == "ans") return ans;
    if (field.rfind("lenient:", 0) == 0) {
        local.reset(new InStream(inf, field.substr(8)));
        local->strict = false;
        return *local;
    }
    return ouf;
}

// One read; returns the value read as text.
std::string readWith(InStream& in, const std::string& reader, const std::vector<std::string>& a) {
    const std::size_t n = a.size();
    auto ll = [&](std::size_t i) { return std::stoll(a[i]); };
    auto ull = [&](std::size_t i) { return std::stoull(a[i]); };
    auto i32 = [&](std::size_t i) { return std::stoi(a[i]); };
    auto dbl = [&](std::size_t i) { return std::stod(a[i]); };

    if (reader == "readInt") return n == 0 ? text(in.readInt()) : text(in.readInt(i32(0), i32(1), name(a[2])));
    if (reader == "readInteger")
        return n == 0 ? text(in.readInteger()) : text(in.readInteger(i32(0), i32(1), name(a[2])));
    if (reader == "readLong") return n == 0 ? text(in.readLong()) : text(in.readLong(ll(0), ll(1), name(a[2])));
    if (reader == "readLongUnsignedBounds") return text(in.readLong(ull(0), ull(1), name(a[2])));
    if (reader == "readLongIntBounds") return text(in.readLong(i32(0), i32(1), name(a[2])));
    if (reader == "readUnsignedLong")
        return n == 0 ? text(in.readUnsignedLong()) : text(in.readUnsignedLong(ull(0), ull(1), name(a[2])));
    if (reader == "readReal") return n == 0 ? text(in.readReal()) : text(in.readReal(dbl(0), dbl(1), name(a[2])));
    if (reader == "readDouble")
        return n == 0 ? text(in.readDouble()) : text(in.readDouble(dbl(0), dbl(1), name(a[2])));
    if (reader == "readStrictReal") return text(in.readStrictReal(dbl(0), dbl(1), i32(2), i32(3), name(a[4])));
    if (reader == "readStrictDouble") return text(in.readStrictDouble(dbl(0), dbl(1), i32(2), i32(3), name(a[4])));

    // Arrays: size firstIndex, or size min max name firstIndex.
    if (reader == "readInts")
        return joined(n == 2 ? in.readInts(i32(0), i32(1)) : in.readInts(i32(0), i32(1), i32(2), name(a[3]), i32(4)));
    if (reader == "readIntegers")
        return joined(n == 2 ? in.readIntegers(i32(0), i32(1))
                             : in.readIntegers(i32(0), i32(1), i32(2), name(a[3]), i32(4)));
    if (reader == "readLongs")
        return joined(n == 2 ? in.readLongs(i32(0), i32(1)) : in.readLongs(i32(0), ll(1), ll(2), name(a[3]), i32(4)));
    if (reader == "readUnsignedLongs")
        return joined(n == 2 ? in.readUnsignedLongs(i32(0), i32(1))
                             : in.readUnsignedLongs(i32(0), ull(1), ull(2), name(a[3]), i32(4)));
    if (reader == "readReals")
        return joined(n == 2 ? in.readReals(i32(0), i32(1)) : in.readReals(i32(0), dbl(1), dbl(2), name(a[3]), i32(4)));
    if (reader == "readDoubles")
        return joined(n == 2 ? in.readDoubles(i32(0), i32(1))
                             : in.readDoubles(i32(0), dbl(1), dbl(2), name(a[3]), i32(4)));
    if (reader == "readStrictReals")
        return joined(in.readStrictReals(i32(0), dbl(1), dbl(2), i32(3), i32(4), name(a[5]), i32(6)));
    if (reader == "readStrictDoubles")
        return joined(in.readStrictDoubles(i32(0), dbl(1), dbl(2), i32(3), i32(4), name(a[5]), i32(6)));

    if (reader == "readEoln") return in.readEoln(), "eoln";
    if (reader == "readSpace") return in.readSpace(), "space";
    if (reader == "readEof") return in.readEof(), "eof";
    std::fprintf(stderr, "numbers_client: unknown reader %s\n", reader.c_str());
    std::_Exit(100);
}

std::string runOperation(const std::vector<std::string>& fields) {
    const std::string& what = fields[0];
    if (what == "addFeature") return addFeature(fields.at(1)), "declared";
    if (what == "feature") return feature(fields.at(1)), "marked";
    if (what == "testset") return "testset=" + validator.testset();
    if (what == "group") return "group=" + validator.group();
    if (what == "guard-off") return disableFinalizeGuard(), "guard off";
    std::unique_ptr<InStream> local;
    InStream& in = streamNamed(what, local);
    return readWith(in, fields.at(1), std::vector<std::string>(fields.begin() + 2, fields.end()));
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string role = env("VARDEX_ROLE");
    if (role == "validator")
        registerValidation(argc, argv);
    else if (role == "validator-plain")
        registerValidation();
    else if (role == "interactor")
        registerInteraction(argc, argv);
    else
        registerVardexCmd(argc, argv);

    std::vector<std::string> results;
    for (const std::string& operation : tokenize(env("VARDEX_READS"), ';'))
        results.push_back(runOperation(tokenize(operation, ' ')));

    std::string report;
    for (const std::string& result : results) report += (report.empty() ? "" : " ") + result;
    if (role == "validator" || role == "validator-plain") {
        std::printf("%s\n", report.c_str());
        return 0;
    }
    if (role == "interactor") tout << report << "\n";
    quit(_ok, report);
}
