// A generator that reads options with defaults (printing each value), then
// prints with every form of println: values, containers, iterator ranges and
// pairs of C strings.
#include <list>

#include "vardex.h"

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    // Each value is read before its line is written, so a failing read leaves
    // only the lines before it.
    const int n = opt<int>("n", 3);
    std::cout << "n=" << n << "\n";
    const int deduced = opt("n", 5);
    std::cout << "n deduced=" << deduced << "\n";
    const std::string name = opt("name", "default");
    std::cout << "name=" << name << "\n";
    const std::string text = opt<std::string>("text", "fallback");
    std::cout << "text=" << text << "\n";
    const bool flag = opt<bool>("flag", false);
    std::cout << "flag=" << flag << "\n";
    const bool on = opt<bool>("on", true);
    std::cout << "on=" << on << "\n";
    const double x = opt<double>("x", 0.25);
    std::cout << "x=" << x << "\n";
    const long long big = opt<long long>("big", 10000000000LL);
    std::cout << "big=" << big << "\n";
    const unsigned u = opt<unsigned>("u", 4u);
    std::cout << "u=" << u << "\n";

    std::vector<int> v = {3, 1, 2};
    println(v);
    println("v =", v, "end");
    println(v.begin(), v.end());
    println(v.begin(), v.begin());
    println(std::vector<int>());
    const char* a = "x";
    const char* b = "y";
    println(a, b);
    println("lit", "eral");
    int array[3] = {7, 8, 9};
    println(array, array + 3);
    std::list<long long> list = {-1, 5000000000LL};
    println(list.begin(), list.end());
    std::string s = "abc";
    println(s.begin(), s.end());
    println(std::set<std::string>{"b", "a"});
    println(std::vector<std::vector<int>>{{1, 2}, {3}});
    println(std::vector<bool>{true, false});
    println(s, 'c', 2.5, -7LL);
    return 0;
}
