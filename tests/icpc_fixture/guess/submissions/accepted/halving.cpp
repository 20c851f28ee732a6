/*
 * Binary search over 1 to 1000: each reply drops at least half the candidates, so at most nine
 * questions precede the answer.
 */
#include <iostream>
#include <string>

int main() {
    int low = 1, high = 1000;
    while (low < high) {
        int middle = (low + high) / 2;
        std::cout << "? " << middle << std::endl;
        std::string reply;
        std::cin >> reply;
        if (reply == "=") low = high = middle;
        else if (reply == "<") high = middle - 1;
        else low = middle + 1;
    }
    std::cout << "! " << low << std::endl;
}
