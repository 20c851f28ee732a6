// A random tree: vertex i hangs below an earlier vertex chosen with a bias,
// the labels are a random permutation, the edges come in random order and
// each edge in a random direction.
#include "vardex.h"

using namespace std;

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    int n = opt<int>("n", 6);
    int t = opt<int>("t", 0);

    vector<int> parent(n);
    for (int i = 1; i < n; i++) parent[i] = rnd.wnext(i, t);

    vector<int> label = rnd.perm(n, 1);
    vector<pair<int, int>> edges;
    for (int i = 1; i < n; i++) {
        if (rnd.next(2))
            edges.push_back(make_pair(label[i], label[parent[i]]));
        else
            edges.push_back(make_pair(label[parent[i]], label[i]));
    }
    shuffle(edges.begin(), edges.end());

    println(n);
    for (const auto& e : edges) println(e.first, e.second);
    return 0;
}
