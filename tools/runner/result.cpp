/*
 * Turns a Result into key=value lines and puts them on standard output. The whole text is built in
 * memory first, then handed to stdio in one call.
 */
#include "result.h"

#include <cstdio>

namespace vrun {

std::string format_result(const Result& r) {
    // Only numbers pass through this buffer. The strings of the result are appended to the text
    // directly, so their length does not matter here.
    char numbers[512];
    std::string text = "status=" + r.status + "\n";
    std::snprintf(numbers, sizeof numbers, "exit_code=%d\ncpu=%.3f\nwall=%.3f\n", r.exit_code, r.cpu, r.wall);
    text += numbers;
    if (r.has_ended) {
        std::snprintf(numbers, sizeof numbers, "ended=%.6f\n", r.ended);
        text += numbers;
    }
    // The shift rounds down to whole KiB: 1536 bytes show as 1.
    std::snprintf(numbers, sizeof numbers, "memory_kib=%llu\noutput_bytes=%llu\nstderr_bytes=%llu\nstderr_truncated=%d\n",
                  static_cast<unsigned long long>(r.memory_bytes >> 10),
                  static_cast<unsigned long long>(r.output_bytes), static_cast<unsigned long long>(r.stderr_bytes),
                  r.stderr_truncated ? 1 : 0);
    text += numbers;
    text += "isolation=" + r.isolation + "\n";
    text += "accounting=" + r.accounting + "\n";
    text += "shmem=" + r.shmem + "\n";
    text += "private=" + (r.private_parts.empty() ? std::string("none") : r.private_parts) + "\n";
    text += "box=" + (r.box.empty() ? std::string("none") : r.box) + "\n";
    text += std::string("written=") + (r.written ? "1" : "0") + "\n";
    // A message is one line: a line break in it (from a program's name) would start a key of its own.
    if (!r.message.empty()) {
        std::string line = r.message;
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        text += "message=" + line + "\n";
    }
    return text;
}

void write_result(const Result& r) {
    const std::string text = format_result(r);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The keeper leaves with _exit(), which does not flush stdio: without this flush, text still
    // buffered would be lost.
    std::fflush(stdout);
}

}  // namespace vrun
