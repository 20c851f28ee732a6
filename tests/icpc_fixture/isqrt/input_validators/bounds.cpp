// One integer 1 <= n <= 10^18 on a line of its own; exit 42 when so, else 43.
#include <iostream>
#include <iterator>
#include <string>

int main() {
    std::string text(std::istreambuf_iterator<char>(std::cin), {});
    if (text.size() < 2 || text.size() > 20 || text.back() != '\n' || text[0] == '0') return 43;
    text.pop_back();
    for (char c : text)
        if (c < '0' || c > '9') return 43;
    if (text.size() == 19 && text != "1000000000000000000") return 43;
    return 42;
}
