/*
 * Prints the integer square root of n, stepping the floating-point estimate down or up until it is
 * exact.
 */
#include <cmath>
#include <iostream>

int main() {
    unsigned long long n;
    std::cin >> n;
    unsigned long long x = std::sqrt(static_cast<long double>(n));
    while (x * x > n) x--;
    while ((x + 1) * (x + 1) <= n) x++;
    std::cout << x << "\n";
}
