// Asks one question, then dies by a signal.
#include <cstdlib>
#include <iostream>
#include <string>

int main() {
    std::cout << "? 500" << std::endl;
    std::string reply;
    std::cin >> reply;
    std::abort();
}
