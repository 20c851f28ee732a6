// The runner's readings of /proc files, from their text.
#include <gtest/gtest.h>

#include "procfs.h"

namespace {

TEST(RunnerProcfs, StatFieldsAfterAnyCommandName) {
    // A name may hold blanks and parentheses: the fields start after the last ')'.
    const std::string text =
        "1234 (a b) (c)) S 17 1234 1234 0 -1 4194560 100 0 0 0 250 50 30 20 20 0 1 0 5 1000 100";
    vrun::ProcStat st;
    // 100.0 is the number of clock ticks per second. The four times, own user and system and then
    // those of waited-for children, add up to 350 ticks, so 3.5 seconds.
    ASSERT_TRUE(vrun::parse_stat(text, 100.0, st));
    EXPECT_EQ(st.ppid, 17);
    EXPECT_EQ(st.pgrp, 1234);
    EXPECT_DOUBLE_EQ(st.cpu, (250 + 50 + 30 + 20) / 100.0);
}

// The children's times here are -5 and -5. They count as 0, leaving (10 + 10) / 100 = 0.2; added
// as they stand they would give 0.1.
TEST(RunnerProcfs, StatChildrenTimesNeverNegative) {
    vrun::ProcStat st;
    ASSERT_TRUE(vrun::parse_stat("9 (x) R 1 9 9 0 -1 0 0 0 0 0 10 10 -5 -5 20 0 1 0 5 1 1", 100.0, st));
    EXPECT_DOUBLE_EQ(st.cpu, 0.2);
}

// Three ways to fail: no text, no parentheses around the name, and a line that ends before the CPU
// times.
TEST(RunnerProcfs, StatTooShortOrWithoutNameIsRefused) {
    vrun::ProcStat st;
    EXPECT_FALSE(vrun::parse_stat("", 100.0, st));
    EXPECT_FALSE(vrun::parse_stat("12 x S 1 2", 100.0, st));
    EXPECT_FALSE(vrun::parse_stat("12 (x) S 1 2 3", 100.0, st));
}

// Pss_Anon stands before Pss on purpose: a search by prefix would stop there and return 112 KiB
// instead of 333. Values come back in bytes, hence the shift by 10.
TEST(RunnerProcfs, KibFieldsByTheirWholeName) {
    const std::string rollup =
        "5558e000-7ffd000 ---p 00000000 00:00 0    [rollup]\n"
        "Rss:                1744 kB\n"
        "Pss_Anon:            112 kB\n"
        "Pss:                 333 kB\n"
        "Pss_Shmem:            64 kB\n";
    EXPECT_EQ(vrun::parse_kib_field(rollup, "Pss"), 333u << 10);
    EXPECT_EQ(vrun::parse_kib_field(rollup, "Pss_Shmem"), 64u << 10);
    EXPECT_EQ(vrun::parse_kib_field(rollup, "Rss"), 1744u << 10);
    // An absent field and a field without a number both give nullopt, so neither reads as a true
    // 0.
    EXPECT_EQ(vrun::parse_kib_field(rollup, "Pss_File"), std::nullopt);
    EXPECT_EQ(vrun::parse_kib_field("VmRSS:\t  20 kB\nRssShmem:\t 8 kB\n", "RssShmem"), 8u << 10);
    EXPECT_EQ(vrun::parse_kib_field("Rss: lots\n", "Rss"), std::nullopt);
}

TEST(RunnerProcfs, StatmResidentIsItsSecondField) {
    // The figure is in pages: 300 pages of 4096 bytes are 1228800 bytes.
    EXPECT_EQ(vrun::parse_statm_resident("2000 300 100 10 0 500 0\n", 4096), 300u * 4096);
    EXPECT_EQ(vrun::parse_statm_resident("2000\n", 4096), std::nullopt);
}

// A line with an address range opens a new mapping, and the "Name: value" lines after it belong to
// that one until the next range. Pss_Shmem and VmFlags must neither change the figures nor open a
// mapping.
TEST(RunnerProcfs, SmapsMappingsWithTheirFilesAndFigures) {
    const std::string smaps =
        "7f0000000000-7f0000100000 rw-s 00000000 00:01 4242                       /memfd:probe (deleted)\n"
        "Size:               1024 kB\n"
        "Rss:                 512 kB\n"
        "Pss:                 256 kB\n"
        "Pss_Shmem:           256 kB\n"
        "VmFlags: rd wr sh mr mw me ms sd\n"
        "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0                  [vsyscall]\n"
        "Rss:                   0 kB\n"
        "5600aaaa0000-5600aaab0000 r--p 00001000 fd:01 77 /usr/bin/some program\n"
        "Rss:                  64 kB\n"
        "Pss:                  32 kB\n";
    const auto maps = vrun::parse_smaps(smaps);
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0].path, "/memfd:probe (deleted)");
    EXPECT_EQ(std::make_tuple(maps[0].major, maps[0].minor, maps[0].inode), std::make_tuple(0u, 1u, 4242ull));
    EXPECT_EQ(maps[0].rss, 512u << 10);
    EXPECT_EQ(maps[0].pss, 256u << 10);
    EXPECT_EQ(maps[1].path, "[vsyscall]");
    EXPECT_EQ(maps[1].rss, 0u);
    // Device numbers are hexadecimal, so fd:01 is major 253, while the inode after them is
    // decimal.
    EXPECT_EQ(std::make_tuple(maps[2].major, maps[2].minor, maps[2].inode), std::make_tuple(0xfdu, 1u, 77ull));
    // The path runs to the end of the line, blanks included.
    EXPECT_EQ(maps[2].path, "/usr/bin/some program");
    EXPECT_EQ(maps[2].pss, 32u << 10);
}

TEST(RunnerProcfs, ChildrenListsAsNumbers) {
    // The list starts with a 1 to show that numbers are added after what is there, so several
    // lists can be gathered in one vector.
    std::vector<long> out{1};
    vrun::append_numbers("12 345 7 \n", out);
    vrun::append_numbers("", out);
    EXPECT_EQ(out, (std::vector<long>{1, 12, 345, 7}));
}

}  // namespace
