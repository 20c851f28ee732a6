// The interactor's test output tout: a file stream that keeps its file name,
// so that a failure to write the file is reported by name.
#pragma once

#include <fstream>
#include <optional>
#include <string>

namespace vardex::detail {

class TestOutput : public std::fstream {
public:
    std::string fileName;

    TestOutput() = default;
    TestOutput(const TestOutput&) = delete;
    TestOutput& operator=(const TestOutput&) = delete;

    // Closes the file; gives the failure to report when a write to it failed.
    std::optional<std::string> closeChecked() {
        if (!is_open()) return std::nullopt;
        close();
        if (fail()) return "Can not write to the test-output-file '" + fileName + "'";
        return std::nullopt;
    }

    // A program that ends without a verdict closes the file here, as exit()
    // destroys the globals; a failed write is still reported (report.h).
    ~TestOutput() override;
};

}  // namespace vardex::detail
