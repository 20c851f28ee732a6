// Coloured points in a square with a bias towards its top, a query vertex
// and a colour drawn from part of the palette.
#include "vardex.h"

using namespace std;

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    int n = opt<int>("n", 3);
    double r = opt<double>("r", 10.0);
    int bias = opt<int>("bias", 0);
    bool shuffled = opt<bool>("shuffled", true);

    vector<string> colors = {"red", "green", "blue"};
    if (shuffled) shuffle(colors.begin(), colors.end());
    println(n, colors);
    for (int i = 0; i < n; i++) {
        double x = rnd.next(-r, r);
        double y = rnd.wnext(r, bias);
        string color = rnd.any(colors);
        printf("%.3f %.3f %s\n", x, y, color.c_str());
    }
    size_t k = rnd.next(colors.size());
    println(k, rnd.any(colors.begin(), colors.begin() + 2));
    return 0;
}
