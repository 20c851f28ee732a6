/*
 * Moves standard error from its pipe to a file up to a limit and counts every byte read. The count
 * carries over between calls, so the cut falls at the same byte however the reads are split.
 */
#include "stderr_sink.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "clock.h"

namespace vrun {

void ErrorSink::drain(bool to_end) {
    if (pipe_fd < 0) return;
    static char buffer[1 << 16];
    const double deadline = now() + 1.0;
    for (;;) {
        const ssize_t n = read(pipe_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // An empty pipe gets 100 ms to bring more; if it stays silent, the loop ends even though a
        // writer still holds it open.
        if (n < 0 && errno == EAGAIN && to_end && now() < deadline) {
            pollfd p{pipe_fd, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) continue;
        }
        if (n <= 0) break;
        const std::uint64_t got = static_cast<std::uint64_t>(n);
        if (total < limit && file_fd >= 0) {
            // With limit 100 and total 90, a read of 30 keeps 10, and total becomes 120.
            const std::size_t keep = static_cast<std::size_t>(std::min(got, limit - total));
            for (std::size_t done = 0; done < keep;) {
                const ssize_t w = write(file_fd, buffer + done, keep - done);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) break;   // a full disk: the rest is counted all the same
                done += static_cast<std::size_t>(w);
            }
        }
        total += got;
    }
}

}  // namespace vrun
