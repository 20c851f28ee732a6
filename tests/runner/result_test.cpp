// The result lines, as every path of a run writes them.
#include <gtest/gtest.h>

#include "result.h"

namespace {

// Times are rounded to three decimals, so 1.23456 is written as 1.235, but the end keeps six. The
// 1023 spare bytes are one short of another KiB, so memory stays at 3072.
TEST(RunnerResult, FinishedRunHasItsEndAndNoMessage) {
    vrun::Result r;
    r.status = "ok";
    r.exit_code = 0;
    r.cpu = 1.23456;
    r.wall = 2.0005;
    // This flag decides whether the ended line is written; the error result below leaves it unset
    // and has no such line.
    r.has_ended = true;
    r.ended = 17.25;
    r.memory_bytes = (3u << 20) + 1023;   // whole KiB, rounded down
    r.output_bytes = 5;
    r.stderr_bytes = 6;
    r.stderr_truncated = true;
    r.isolation = "pid-namespace";
    r.accounting = "cgroup";
    r.shmem = "files";
    r.private_parts = "/tmp,/dev/shm,ipc";
    r.box = "mount,proc,net";
    r.written = true;
    EXPECT_EQ(vrun::format_result(r),
              "status=ok\nexit_code=0\ncpu=1.235\nwall=2.001\nended=17.250000\nmemory_kib=3072\noutput_bytes=5\n"
              "stderr_bytes=6\nstderr_truncated=1\nisolation=pid-namespace\naccounting=cgroup\nshmem=files\n"
              "private=/tmp,/dev/shm,ipc\nbox=mount,proc,net\nwritten=1\n");
}

TEST(RunnerResult, ErrorHasItsMessageOnOneLine) {
    vrun::Result r;   // an error by default: nothing ran
    // The line feed inside the message must become a blank: each line is one key=value pair, and
    // the rest of the message would otherwise stand as a line without a key.
    r.message = "cannot start ./a\nb (exec): No such file or directory";
    EXPECT_EQ(vrun::format_result(r),
              "status=error\nexit_code=127\ncpu=0.000\nwall=0.000\nmemory_kib=0\noutput_bytes=0\nstderr_bytes=0\n"
              "stderr_truncated=0\nisolation=none\naccounting=none\nshmem=none\nprivate=none\nbox=none\n"
              "written=0\nmessage=cannot start ./a b (exec): No such file or directory\n");
}

}  // namespace
