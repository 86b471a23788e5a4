// Memory for the rows a dataset reads: bump allocation in blocks, everything freed at once
// when the dataset closes. Freed blocks go to a process-wide pool (up to a cap) so reopening
// a query reuses warm memory instead of faulting in fresh pages; what a large result leaves
// beyond the cap is handed back to the system on a background thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

namespace db {

class RowArena : public std::pmr::memory_resource {
public:
    static constexpr std::size_t kBlockSize = 1 << 20;

    RowArena() = default;
    ~RowArena() override { release(); }
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // Frees everything allocated so far; the arena stays usable.
    void release();

    // allocate() without the virtual call, for the rows read one after another.
    void* take(std::size_t bytes, std::size_t alignment) {
        if (next_) {
            const auto at = (reinterpret_cast<std::uintptr_t>(next_) + alignment - 1) & ~(alignment - 1);
            if (at + bytes <= reinterpret_cast<std::uintptr_t>(end_)) {
                next_ = reinterpret_cast<char*>(at + bytes);
                return reinterpret_cast<void*>(at);
            }
        }
        return do_allocate(bytes, alignment);
    }

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}  // freed by release()
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::vector<void*> blocks_;
    struct Large {
        void* p;
        std::size_t bytes;
        std::size_t alignment;
    };
    std::vector<Large> large_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// Memory for a dataset's row list: a large one is mapped from the system directly, so the
// copies its growth leaves (a list of millions of rows doubles a dozen times) go back to the
// system instead of staying in the allocator's heap (the longest on the background thread).
std::pmr::memory_resource* RowListMemory();

// Starts the thread that hands large results' memory back, which the first large result
// would otherwise start. A thread inherits the CPUs of the one that starts it: a program about
// to keep its own thread on one CPU starts this one first, so that it keeps running beside.
void StartBackgroundRelease();

}  // namespace db
