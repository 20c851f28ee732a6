// An interactor that talks with a participant in rounds, as interactors do:
// each line of its input file names the reads of one round on ouf (the
// participant's output on standard input); it makes them, then answers with one
// line holding what it read, flushed, before it reads on. A participant that
// waits for that answer before it writes more sees a deadlock if a read waits
// for bytes it does not need.
//
//   round_interactor_client INPUT TEST-OUTPUT
//
// Reads: int, long, double, word, line, eoln (readEoln), space (readSpace),
// ints3 (readInts(3)), length (readLine, answered with its length), eof
// (seekEof, then readEof). After the last round: quitf(_ok).
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerInteraction(argc, argv);
    int rounds = 0;
    while (!inf.seekEof()) {
        const std::string round = inf.readLine();
        std::string answer;
        for (const std::string& read : tokenize(round, ' ')) {
            std::string value;
            if (read == "int") value = vtos(ouf.readInt());
            else if (read == "long") value = vtos(ouf.readLong());
            else if (read == "double") value = format("%.17g", ouf.readDouble());
            else if (read == "word") value = ouf.readWord();
            else if (read == "line") value = ouf.readLine();
            else if (read == "length") value = vtos(ouf.readLine().size());
            else if (read == "eoln") value = (ouf.readEoln(), "eoln");
            else if (read == "space") value = (ouf.readSpace(), "space");
            else if (read == "ints3") {
                for (int v : ouf.readInts(3, 1)) value += (value.empty() ? "" : ",") + vtos(v);
            } else if (read == "eof") value = (ouf.seekEof() ? (ouf.readEof(), "eof") : "more");
            else quitf(_fail, "unknown read %s", read.c_str());
            answer += (answer.empty() ? "" : " ") + value;
        }
        std::printf("%s\n", answer.c_str());
        std::fflush(stdout);
        tout << answer << "\n";
        rounds++;
    }
    quitf(_ok, "%d rounds", rounds);
}
