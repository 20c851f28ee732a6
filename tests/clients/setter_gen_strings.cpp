// Several strings over an alphabet given on the command line, each followed
// by one letter of the alphabet, then a number without leading zeros.
#include "vardex.h"

using namespace std;

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    int t = opt<int>("t", 3);
    int len = opt<int>("len", 4);
    string alphabet = opt<string>("alpha", "ab");

    println(t);
    for (int i = 0; i < t; i++) {
        string s = rnd.next("[%s]{%d}", alphabet.c_str(), len);
        char c = rnd.any(alphabet);
        println(s, c);
    }
    println(rnd.next("[1-9][0-9]{0,%d}", len));
    return 0;
}
