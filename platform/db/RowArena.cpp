#include "platform/db/RowArena.h"

#include <cstdint>
#include <mutex>
#include <new>

namespace db {
namespace {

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
        return ::operator new(RowArena::kBlockSize);
    }

    void give(void* block) {
        {
            std::lock_guard lock(mutex_);
            if (free_.size() < kMaxKept) {
                free_.push_back(block);
                return;
            }
        }
        ::operator delete(block);
    }

private:
    std::mutex mutex_;
    std::vector<void*> free_;
};

BlockPool& pool() {
    static BlockPool* p = new BlockPool;  // never destroyed: arenas may release at exit
    return *p;
}

}  // namespace

void* RowArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes > kBlockSize) {
        void* p = ::operator new(bytes, std::align_val_t(alignment));
        large_.push_back({p, alignment});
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
    for (void* b : blocks_) pool().give(b);
    blocks_.clear();
    for (const Large& l : large_) ::operator delete(l.p, std::align_val_t(l.alignment));
    large_.clear();
    next_ = end_ = nullptr;
}

}  // namespace db
