// A client of the pattern language: matching, the node tree, generation from a
// placed random state, and very long or deeply nested texts.
//
//   pattern_client match PATTERN STRING...     one "STRING=0|1" line each
//   pattern_client matchAt PATTERN STRING POS
//   pattern_client dump PATTERN                the nodes depth first: src, chars, from, to
//   pattern_client next SEED COUNT PATTERN     COUNT strings drawn after rnd.seed = SEED, then the seed
//   pattern_client tally SEED COUNT PATTERN    how often each string was drawn
//   pattern_client command TEXT POS CHAR       __pattern_isCommandChar
//   pattern_client copies PATTERN STRING REST  copy and assignment keep the tree; REST
//                                              is matched by the pattern's first child
//   pattern_client big KIND N                  a long or deep text built here (see bigText)
//
// Arguments may carry \xNN for any byte; printed strings escape bytes outside
// 32..126 the same way.
#include "vardex.h"

namespace {

std::string decode(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            result += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string escape(const std::string& text) {
    std::string result;
    for (char c : text) {
        const unsigned byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            result += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            result += hex;
        }
    }
    return result;
}

void dump(const pattern& node, int depth) {
    std::printf("%*s[%s] chars=%s from=%d to=%d children=%zu\n", depth * 2, "", escape(node.src()).c_str(),
                escape(std::string(node.chars.begin(), node.chars.end())).c_str(), node.from, node.to,
                node.children.size());
    for (const pattern& child : node.children) dump(child, depth + 1);
}

// KIND: chain (N letters a), nested (N parentheses around a), nestedAlt (N
// groups "(a|" around b), alt (N alternatives a, then b), escapes (N escaped
// backslashes), chainFail (N letters a then an unterminated class).
std::string bigText(const std::string& kind, int n) {
    if (kind == "chain") return std::string(n, 'a');
    if (kind == "nested") return std::string(n, '(') + "a" + std::string(n, ')');
    if (kind == "nestedAlt") {
        std::string text;
        for (int i = 0; i < n; i++) text += "(a|";
        return text + "b" + std::string(n, ')');
    }
    if (kind == "alt") {
        std::string text;
        for (int i = 0; i < n; i++) text += "a|";
        return text + "b";
    }
    if (kind == "escapes") {
        std::string text;
        for (int i = 0; i < n; i++) text += "\\\\";
        return text;
    }
    if (kind == "chainFail") return std::string(n, 'a') + "[";
    return "";
}

// Matches for each kind: a string the text accepts, and one it refuses.
void big(const std::string& kind, int n) {
    const std::string text = bigText(kind, n);
    pattern p(text);
    std::string yes = kind == "chain" ? std::string(n, 'a')
                      : kind == "escapes" ? std::string(n, '\\')
                      : kind == "alt" ? "b"
                      : kind == "nestedAlt" ? "b"
                      : "a";
    std::string no = yes + "a";
    pattern copy = p;            // deep copy
    pattern moved = std::move(copy);
    std::printf("src=%s\n", moved.src() == text ? "same" : "different");
    std::printf("yes=%d no=%d\n", static_cast<int>(moved.matches(yes)), static_cast<int>(moved.matches(no)));
    if (kind == "chain" || kind == "escapes" || kind == "nested" || kind == "alt" || kind == "nestedAlt") {
        rnd.seed = 1;
        const std::string drawn = p.next(rnd);
        std::printf("next accepted=%d length=%zu\n", static_cast<int>(p.matches(drawn)), drawn.size());
    }
    std::size_t depth = 0;
    for (const pattern* node = &p; !node->children.empty(); node = &node->children.back()) depth++;
    std::printf("depth=%zu\n", depth);
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) args.push_back(decode(argv[i]));
    const std::string action = args.empty() ? "" : args[0];
    if (action == "match") {
        pattern p(args[1]);
        for (std::size_t i = 2; i < args.size(); i++)
            std::printf("%s=%d\n", escape(args[i]).c_str(), static_cast<int>(p.matches(args[i])));
    } else if (action == "matchAt") {
        std::printf("%d\n", static_cast<int>(pattern(args[1]).matches(args[2], std::stoul(args[3]))));
    } else if (action == "dump") {
        dump(pattern(args[1]), 0);
    } else if (action == "next" || action == "tally") {
        pattern p(args[3]);
        rnd.seed = std::stoull(args[1]);
        const int count = std::stoi(args[2]);
        std::map<std::string, int> tally;
        for (int i = 0; i < count; i++) {
            const std::string drawn = p.next(rnd);
            if (action == "next") std::printf("%s\n", escape(drawn).c_str());
            tally[drawn]++;
        }
        if (action == "tally")
            for (const auto& [drawn, times] : tally) std::printf("%s:%d\n", escape(drawn).c_str(), times);
        std::printf("seed=%llu\n", rnd.seed);
    } else if (action == "command") {
        std::printf("%d\n", static_cast<int>(__pattern_isCommandChar(args[1], std::stoul(args[2]), args[3][0])));
    } else if (action == "copies") {
        pattern p(args[1]);
        pattern copy(p);
        pattern assigned("z");
        assigned = copy;
        const pattern& same = assigned;
        assigned = same;                                  // self-assignment keeps it
        pattern fromChild(args[1]);
        if (!fromChild.children.empty()) fromChild = fromChild.children[0];   // a node of its own tree
        pattern movedChild(args[1]);
        if (!movedChild.children.empty()) movedChild = std::move(movedChild.children[0]);
        std::printf("copy=%d assigned=%d src=%s child=%s/%d moved=%s/%d\n", static_cast<int>(copy.matches(args[2])),
                    static_cast<int>(assigned.matches(args[2])), assigned.src().c_str(), fromChild.src().c_str(),
                    static_cast<int>(fromChild.matches(args[3])), movedChild.src().c_str(),
                    static_cast<int>(movedChild.matches(args[3])));
    } else if (action == "big") {
        big(args[1], std::stoi(args[2]));
    } else {
        return 1;
    }
    return 0;
}
