#include "platform/db/RowArena.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>

namespace db {
namespace {

// Blocks are mapped from the system directly: freeing one then takes no lock of the
// allocator's, which the thread reading the next result is using.
void* mapBlock() {
    void* p = ::mmap(nullptr, RowArena::kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

// Blocks kept for reuse by any dataset; beyond the cap they go back to the system.
class BlockPool {
public:
    static constexpr std::size_t kMaxKept = 128;  // 128 MiB

    void* take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                void* b = free_.back();
                free_.pop_back();
                return b;
            }
        }
        return mapBlock();
    }

    // False when the pool is full: the caller frees the block.
    bool keep(void* block) {
        std::lock_guard lock(mutex_);
        if (free_.size() >= kMaxKept) return false;
        free_.push_back(block);
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<void*> free_;
};

BlockPool& pool() {
    static BlockPool* p = new BlockPool;  // never destroyed: arenas may release at exit
    return *p;
}

// Handing hundreds of megabytes back to the system takes tens of milliseconds: the memory of a
// large result closed (its blocks and its row list) goes to a thread of its own, so the search
// after a long period does not wait for it.
class Releaser {
public:
    struct Piece {
        void* p;
        std::size_t bytes;
        std::size_t alignment;  // 0: mapped from the system (a block, a long row list)
    };
    static constexpr std::size_t kInlineBytes = 16 * RowArena::kBlockSize;  // less is freed at once

    void free(std::vector<Piece> pieces) {
        std::size_t bytes = 0;
        for (const Piece& piece : pieces) bytes += piece.bytes;
        if (bytes < kInlineBytes) {
            for (const Piece& piece : pieces) release(piece);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            queue_.insert(queue_.end(), pieces.begin(), pieces.end());
            startLocked();
        }
        ready_.notify_one();
    }

    void start() {
        std::lock_guard lock(mutex_);
        startLocked();
    }

private:
    void startLocked() {
        if (started_) return;
        std::thread([this] { run(); }).detach();
        started_ = true;
    }

    static void release(const Piece& piece) {
        if (piece.alignment == 0) {
            // Dropping the pages first takes the process's memory map only to read: the screen's
            // thread goes on mapping and faulting in memory meanwhile. The unmap that follows,
            // which holds the map alone, then has no pages left to drop.
            ::madvise(piece.p, piece.bytes, MADV_DONTNEED);
            ::munmap(piece.p, piece.bytes);
        } else {
            ::operator delete(piece.p, std::align_val_t(piece.alignment));
        }
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !queue_.empty(); });
            std::vector<Piece> batch;
            batch.swap(queue_);
            lock.unlock();
            for (const Piece& piece : batch) release(piece);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Piece> queue_;
    bool started_ = false;
};

Releaser& releaser() {
    static Releaser* r = new Releaser;  // never destroyed: its thread outlives main
    return *r;
}

class MappedWhenLarge : public std::pmr::memory_resource {
    static constexpr std::size_t kLarge = 1 << 20;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        if (bytes < kLarge) return ::operator new(bytes, std::align_val_t(alignment));
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
        if (bytes < kLarge) ::operator delete(p, std::align_val_t(alignment));
        else releaser().free({{p, bytes, 0}});
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace

std::pmr::memory_resource* RowListMemory() {
    static MappedWhenLarge* m = new MappedWhenLarge;  // never destroyed: lists may go at exit
    return m;
}

void StartBackgroundRelease() { releaser().start(); }

void* RowArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes > kBlockSize) {
        void* p = ::operator new(bytes, std::align_val_t(alignment));
        large_.push_back({p, bytes, alignment});
        return p;
    }
    auto aligned = [&](char* p) {
        auto v = reinterpret_cast<std::uintptr_t>(p);
        return reinterpret_cast<char*>((v + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1));
    };
    char* p = next_ ? aligned(next_) : nullptr;
    if (!p || p + bytes > end_) {
        blocks_.push_back(pool().take());
        next_ = static_cast<char*>(blocks_.back());
        end_ = next_ + kBlockSize;
        p = aligned(next_);
    }
    next_ = p + bytes;
    return p;
}

void RowArena::release() {
    std::vector<Releaser::Piece> surplus;
    for (void* b : blocks_)
        if (!pool().keep(b)) surplus.push_back({b, kBlockSize, 0});
    for (const Large& l : large_) surplus.push_back({l.p, l.bytes, l.alignment});
    releaser().free(std::move(surplus));
    blocks_.clear();
    large_.clear();
    next_ = end_ = nullptr;
}

}  // namespace db
