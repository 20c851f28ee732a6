// The limit decisions of a run from its figures.
#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>

#include "verdict.h"

namespace {

vrun::Options limited() {
    vrun::Options o;
    o.cpu = 1;
    o.wall = 2;
    o.memory = 1000;
    o.output = 10;
    return o;
}

TEST(RunnerLimits, LimitReachedInItsOrder) {
    const vrun::Options o = limited();
    const struct {
        vrun::Figures f;
        const char* limit;
    } cases[] = {
        {{0.5, 1, 1000, 10}, ""},          // at each limit: not over it
        {{1.01, 1, 1000, 10}, "cpu"},
        {{0.5, 2.5, 1000, 10}, "wall"},
        {{0.5, 1, 1001, 10}, "memory"},
        {{0.5, 1, 1000, 11}, "output"},
        {{5, 5, 5000, 50}, "memory"},      // memory first, then CPU, wall, output
        {{5, 5, 10, 50}, "cpu"},
        {{0, 5, 10, 50}, "wall"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vrun::limit_reached(o, c.f), c.limit) << c.f.cpu << " " << c.f.wall << " " << c.f.memory;
    // Without limits only the output cap (always set) applies.
    vrun::Options none;
    none.output = 10;
    EXPECT_EQ(vrun::limit_reached(none, {1e6, 1e6, 1ull << 40, 10}), "");
    EXPECT_EQ(vrun::limit_reached(none, {0, 0, 0, 11}), "output");
}

TEST(RunnerLimits, FinalStatus) {
    const vrun::Options o = limited();
    const struct {
        const char* stopped;
        int exit_code;
        vrun::Figures f;
        const char* status;
    } cases[] = {
        {"", 0, {0.1, 0.1, 10, 0}, "ok"},
        {"", 3, {0.1, 0.1, 10, 0}, "exit"},
        {"", -SIGSEGV, {0.1, 0.1, 10, 0}, "signal"},
        {"wall", -SIGKILL, {0.1, 3, 10, 0}, "wall"},                 // the limit that stopped it
        {"interrupted", -SIGKILL, {5, 3, 5000, 0}, "interrupted"},
        {"", 0, {0.1, 0.1, 1001, 0}, "memory"},                      // over a limit at the end
        {"", 0, {1.5, 0.1, 10, 0}, "cpu"},
        {"", -SIGXCPU, {0.9, 0.1, 10, 0}, "cpu"},                    // the kernel's backstops
        {"", -SIGXFSZ, {0.1, 0.1, 10, 10}, "output"},
        {"", 0, {0.1, 0.1, 10, 11}, "output"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vrun::final_status(o, c.stopped, c.exit_code, c.f), c.status) << c.stopped << " " << c.exit_code;
}

TEST(RunnerLimits, ExitCodeOfAWaitStatus) {
    EXPECT_EQ(vrun::exit_code_of(0), 0);
    EXPECT_EQ(vrun::exit_code_of(3 << 8), 3);
    EXPECT_EQ(vrun::exit_code_of(SIGKILL), -SIGKILL);
}

}  // namespace
