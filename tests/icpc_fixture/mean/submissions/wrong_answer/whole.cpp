// Integer division: right only when the mean is a whole number.
#include <iostream>

int main() {
    long long n, sum = 0, value;
    std::cin >> n;
    for (long long i = 0; i < n; i++) std::cin >> value, sum += value;
    std::cout << sum / n << "\n";
}
