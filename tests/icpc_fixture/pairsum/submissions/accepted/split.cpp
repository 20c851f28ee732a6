/*
 * Splits n into two halves with any odd unit in the second: 7 gives "3 4".
 */
#include <iostream>

int main() {
    long long n;
    std::cin >> n;
    std::cout << n / 2 << " " << n - n / 2 << "\n";
}
