// Which entries of /tmp and /dev/shm a run keeps from the machine, from the
// paths it is given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "isolation.h"

namespace {

TEST(RunnerIsolation, EntriesThePathsNeed) {
    const auto needs = vrun::needs_of("/tmp", {"/tmp/work/build/tests/01", "/tmp/work", "/tmp/other", "/tmpx/y",
                                               "/home/u/tmp/z", "/", "/usr/bin/sh"});
    EXPECT_FALSE(needs.whole);
    EXPECT_EQ(needs.entries, (std::vector<std::string>{"work", "other"}));
    // The folder itself (a path directly in it that does not exist yet resolves to it).
    EXPECT_TRUE(vrun::needs_of("/dev/shm", {"/dev/shm"}).whole);
    EXPECT_TRUE(vrun::needs_of("/tmp", {}).entries.empty());
}

TEST(RunnerIsolation, PathsAmongArguments) {
    EXPECT_EQ(vrun::paths_in({"/tmp/in", "relative/out", "--log=/tmp/log", "-x", "k=v", "=/a", "x=y=/b", ""}),
              (std::vector<std::string>{"/tmp/in", "/tmp/log", "/a"}));
}

TEST(RunnerIsolation, LongestExistingRealPath) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("vrun-isolation-" + std::to_string(::getpid()));
    fs::create_directories(base / "real" / "sub");
    fs::create_directory_symlink(base / "real", base / "link");
    const std::string real = fs::canonical(base).string();
    EXPECT_EQ(vrun::existing_real_path((base / "real" / "sub").string(), "/"), real + "/real/sub");
    // Links resolve; what does not exist yet resolves to its folder.
    EXPECT_EQ(vrun::existing_real_path((base / "link" / "sub" / "new" / "deeper").string(), "/"), real + "/real/sub");
    // Relative paths from the working folder given.
    EXPECT_EQ(vrun::existing_real_path("real/missing", base.string()), real + "/real");
    EXPECT_EQ(vrun::existing_real_path("/nonexistent-vrun-folder/x", "/"), "/");
    fs::remove_all(base);
}

}  // namespace
