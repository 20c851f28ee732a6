// Validator: a tree.
//   line 1: n (2 <= n <= 100000)
//   then n - 1 lines "u v" (1 <= u, v <= n), the edges of a tree
// Lines end with LF, as the tests are stored here.
#include "vardex.h"

std::vector<int> parent;

int root(int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
}

int main(int argc, char* argv[]) {
    registerValidation(argc, argv);

    int n = inf.readInt(2, 100000, "n");
    inf.readEoln();

    parent.resize(n + 1);
    for (int v = 1; v <= n; v++) parent[v] = v;

    for (int i = 1; i < n; i++) {
        int u = inf.readInt(1, n, "u");
        inf.readSpace();
        int v = inf.readInt(1, n, "v");
        inf.readEoln();

        ensuref(u != v, "edge %d is a loop at vertex %d", i, u);
        int a = root(u), b = root(v);
        ensuref(a != b, "edge %d (%d, %d) closes a cycle", i, u, v);
        parent[a] = b;
    }

    inf.readEof();
}
