// builtin:lines: the output must hold the answer's lines, each exactly the
// same text (a CR before the line end and empty lines at the end are ignored).
#include "vardex.h"

// Empty lines are dropped only from the back, after the whole stream is read, so "a", "", "b", ""
// becomes three lines and the gap in the middle still counts.
static std::vector<std::string> readAllLines(InStream& stream) {
    std::vector<std::string> lines;
    while (!stream.eof()) lines.push_back(stream.readLine());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

int main(int argc, char* argv[]) {
    setName("whole lines");
    registerVardexCmd(argc, argv);
    const std::vector<std::string> expected = readAllLines(ans);
    const std::vector<std::string> found = readAllLines(ouf);
    const std::size_t common = std::min(expected.size(), found.size());
    // The shared lines are compared before the line counts, so a differing line is reported at its
    // place even when the lengths differ too.
    for (std::size_t i = 0; i < common; i++) {
        if (expected[i] == found[i]) continue;
        std::size_t column = 0;
        // Stops at the end of the shorter line as well: "abc" against "ab" leaves column at 2,
        // reported as column 3.
        while (column < expected[i].size() && column < found[i].size() && expected[i][column] == found[i][column])
            column++;
        expectedButFound(_wa, expected[i], found[i], "line %d, column %d", static_cast<int>(i + 1),
                         static_cast<int>(column + 1));
    }
    // Every shared line matched, so expected[common] is the first one lacking and is within range.
    if (found.size() < expected.size())
        quitf(_wa, "the output has %d lines, the answer %d; line %d should be '%s'", static_cast<int>(found.size()),
              static_cast<int>(expected.size()), static_cast<int>(common + 1), __vardex_part(expected[common]).c_str());
    if (found.size() > expected.size())
        quitf(_wa, "the output has %d lines, the answer %d; line %d is '%s'", static_cast<int>(found.size()),
              static_cast<int>(expected.size()), static_cast<int>(common + 1), __vardex_part(found[common]).c_str());
    quitf(_ok, "%d lines", static_cast<int>(expected.size()));
}
