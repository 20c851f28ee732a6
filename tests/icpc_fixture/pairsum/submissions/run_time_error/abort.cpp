// Aborts on large inputs.
#include <cstdlib>
#include <iostream>

int main() {
    long long n;
    std::cin >> n;
    if (n > 1000) std::abort();
    std::cout << n / 2 << " " << n - n / 2 << "\n";
}
