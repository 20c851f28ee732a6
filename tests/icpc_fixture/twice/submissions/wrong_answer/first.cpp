// Knows only the first pass.
#include <iostream>
#include <string>

int main() {
    std::string word;
    std::cin >> word;
    std::cout << 2 * std::stoll(word == "back" ? "0" : word) << "\n";
}
