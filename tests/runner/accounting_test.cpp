// Where the run's cgroups go and what their files say, from the text of
// /proc/self/mountinfo, /proc/self/cgroup and the cgroup files.
#include <gtest/gtest.h>

#include "accounting.h"
#include "shmem.h"

namespace {

// Only the text decides these cases, with no real mount read. The type and the super options stand
// after the lone "-", so the number of optional fields such as shared:9 before it must not shift
// them.
TEST(RunnerCgroups, MountinfoLines) {
    const auto v2 = vrun::parse_mountinfo_line(
        "35 24 0:30 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate");
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->point, "/sys/fs/cgroup");
    EXPECT_EQ(v2->type, "cgroup2");
    EXPECT_EQ(v2->root, "/");
    // No optional fields; a root below the hierarchy's (a container's view); escaped blanks.
    const auto v1 = vrun::parse_mountinfo_line(
        "40 30 0:35 /docker/abc /sys/fs/cgroup/my\\040mem rw,relatime - cgroup cgroup rw,memory");
    // ASSERT stops the test here, because the lines below dereference the optional. The kernel
    // writes a blank in a path as the octal escape \040, which must come back as a plain blank for
    // the folder to be found.
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->root, "/docker/abc");
    EXPECT_EQ(v1->point, "/sys/fs/cgroup/my mem");
    EXPECT_EQ(v1->super_options, "rw,memory");
    // Without the "-" separator there is no type to read, so the line gives no result instead of a
    // half-filled one.
    EXPECT_FALSE(vrun::parse_mountinfo_line("40 30 0:35 / /x rw"));
    EXPECT_FALSE(vrun::parse_mountinfo_line(""));
}

// The second argument picks the hierarchy: an empty name stands for the v2 line "0::", any other
// name is a v1 controller.
TEST(RunnerCgroups, OwnCgroupPerHierarchy) {
    const std::string text = "9:name=systemd:/\n4:memory:/process_api/dd44\n2:cpu,cpuacct:/a/b\n0::/user.slice/x\n";
    EXPECT_EQ(vrun::cgroup_path(text, ""), "/user.slice/x");
    EXPECT_EQ(vrun::cgroup_path(text, "memory"), "/process_api/dd44");
    // A v1 line may list several controllers. "cpu,cpuacct" must match both names on their own,
    // wherever they stand in the list.
    EXPECT_EQ(vrun::cgroup_path(text, "cpuacct"), "/a/b");
    EXPECT_EQ(vrun::cgroup_path(text, "cpu"), "/a/b");
    EXPECT_EQ(vrun::cgroup_path(text, "pids"), std::nullopt);
    EXPECT_EQ(vrun::cgroup_path("4:memory:/m\n", ""), std::nullopt);   // no v2 line
}

TEST(RunnerCgroups, FolderUnderItsMount) {
    vrun::MountLine m{"/", "/sys/fs/cgroup/unified", "cgroup2", ""};
    EXPECT_EQ(vrun::cgroup_folder(m, "/"), "/sys/fs/cgroup/unified");
    EXPECT_EQ(vrun::cgroup_folder(m, "/a/b"), "/sys/fs/cgroup/unified/a/b");
    // The mount now shows only the part of the hierarchy below /docker/abc, so that prefix is
    // taken off before the rest is put after the mount point: /docker/abc/run becomes /run under
    // it.
    m.root = "/docker/abc";
    EXPECT_EQ(vrun::cgroup_folder(m, "/docker/abc"), "/sys/fs/cgroup/unified");
    EXPECT_EQ(vrun::cgroup_folder(m, "/docker/abc/run"), "/sys/fs/cgroup/unified/run");
    // The root must match whole path components. A plain prefix test would accept /docker/abcd and
    // give a folder ending in "d".
    EXPECT_EQ(vrun::cgroup_folder(m, "/docker/abcd"), std::nullopt);   // outside the mount's root
    EXPECT_EQ(vrun::cgroup_folder(m, "relative"), std::nullopt);
}

TEST(RunnerCgroups, KeyedFiles) {
    const std::string cpu = "usage_usec 1500000\nuser_usec 1000000\nsystem_usec 500000\n";
    EXPECT_EQ(vrun::parse_keyed(cpu, "usage_usec"), 1500000u);
    // "usage" begins the key usage_usec but is not the whole key, so nothing matches.
    EXPECT_EQ(vrun::parse_keyed(cpu, "usage"), std::nullopt);
    const std::string memory = "cache 150007808\nrss 7036928\nshmem 150007808\ntotal_shmem 1\n";
    EXPECT_EQ(vrun::parse_keyed(memory, "shmem"), 150007808u);
    EXPECT_EQ(vrun::parse_keyed("shmem x\n", "shmem"), std::nullopt);
}

TEST(RunnerSharedMemory, SystemVResidentBytesByTheirColumn) {
    // The header row tells where rss stands. The second segment has a size of 8192 but an rss of
    // 4096, so summing the wrong column would give a different total.
    const std::string text =
        "       key      shmid perms                  size  cpid  lpid nattch   uid   gid  cuid  cgid      atime"
        "      dtime      ctime                   rss                  swap\n"
        "         0          0   600             104857600    40    40      0     0     0     0     0 1 2 3"
        "             104857600                     0\n"
        "         0          1   600               8192    41    41      1     0     0     0     0 1 2 3"
        "                  4096                     0\n";
    EXPECT_EQ(vrun::parse_sysv_rss(text), 104857600u + 4096u);
    EXPECT_EQ(vrun::parse_sysv_rss(""), 0u);
    EXPECT_EQ(vrun::parse_sysv_rss("key shmid size\n0 0 4096\n"), 0u);   // no rss column: nothing known
}

}  // namespace
