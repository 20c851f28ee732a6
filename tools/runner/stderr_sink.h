// Standard error of a run: a pipe the keeper drains into a file, the first
// `limit` bytes kept, the rest counted and dropped.
#pragma once

#include <cstdint>

namespace vrun {

struct ErrorSink {
    int pipe_fd = -1, file_fd = -1;
    std::uint64_t limit = 0, total = 0;

    // Reads what is there; with `to_end`, up to the end of the pipe (within a second).
    void drain(bool to_end);
};

}  // namespace vrun
