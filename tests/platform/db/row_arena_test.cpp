#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/db/RowArena.h"

namespace {

// One allocation per block, each stamped with its own number.
std::vector<char*> Fill(db::RowArena& arena, int blocks, char stamp) {
    std::vector<char*> out;
    for (int i = 0; i < blocks; ++i) {
        auto* p = static_cast<char*>(arena.allocate(db::RowArena::kBlockSize - 64, 8));
        std::memset(p, stamp, 64);
        std::memset(p + db::RowArena::kBlockSize - 128, stamp, 64);
        out.push_back(p);
    }
    return out;
}

bool Stamped(const std::vector<char*>& blocks, char stamp) {
    for (char* p : blocks)
        for (std::size_t at : {std::size_t{0}, db::RowArena::kBlockSize - 128})
            for (int k = 0; k < 64; ++k)
                if (p[at + k] != stamp) return false;
    return true;
}

// A result of more blocks than the pool keeps is handed back in the background: the blocks of
// other results stay as written, and the next result gets usable memory, reused or new.
TEST(RowArena, ALargeResultGivenBackLeavesOtherResultsAndTheNextOneWhole) {
    db::RowArena grande, outra, proxima;
    Fill(grande, 300, 'g');
    const auto daOutra = Fill(outra, 20, 'o');
    grande.release();
    const auto daProxima = Fill(proxima, 300, 'p');
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the background thread at work
    EXPECT_TRUE(Stamped(daOutra, 'o'));
    EXPECT_TRUE(Stamped(daProxima, 'p'));
    // Large allocations go the same way.
    void* larga = grande.allocate(3 * db::RowArena::kBlockSize, 64);
    std::memset(larga, 'l', 3 * db::RowArena::kBlockSize);
    grande.release();
    proxima.release();
    EXPECT_TRUE(Stamped(daOutra, 'o'));
}

}  // namespace

// A row list grows through small and mapped sizes and keeps its rows in order.
TEST(RowListMemory, AListGrowingPastTheMappedSizeKeepsItsRows) {
    std::pmr::vector<std::uint64_t> rows(db::RowListMemory());
    for (std::uint64_t i = 0; i < 600000; ++i) rows.push_back(i * 7);
    ASSERT_EQ(rows.size(), 600000u);
    for (std::uint64_t i : {std::uint64_t{0}, std::uint64_t{131071}, std::uint64_t{131072}, std::uint64_t{599999}}) EXPECT_EQ(rows[i], i * 7);
    rows.resize(10);
    rows.shrink_to_fit();
    EXPECT_EQ(rows.back(), 63u);
}

// The list of a long result (tens of megabytes) goes back on the background thread: the list
// read next, of the same size, keeps every row it writes.
TEST(RowListMemory, ALongListGivenBackLeavesTheNextOneWhole) {
    db::StartBackgroundRelease();
    constexpr std::uint64_t kRows = 4'000'000;  // 32 MB
    for (int round = 0; round < 3; ++round) {
        std::pmr::vector<std::uint64_t> rows(db::RowListMemory());
        rows.reserve(kRows);
        for (std::uint64_t i = 0; i < kRows; ++i) rows.push_back(i ^ static_cast<std::uint64_t>(round));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the last list going back meanwhile
        for (std::uint64_t i = 0; i < kRows; i += 4093) ASSERT_EQ(rows[i], i ^ static_cast<std::uint64_t>(round));
        EXPECT_EQ(rows.back(), (kRows - 1) ^ static_cast<std::uint64_t>(round));
    }
}
