#include "failingnew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the one that fails; below 0, none fails.
std::atomic<long> left{-1};
std::atomic<bool> failed{false};

}  // namespace

namespace failingnew {

void FailAfter(long count)
{
    failed = false;
    left = count;
}

void Off()
{
    left = -1;
}

bool Failed()
{
    return failed;
}

}  // namespace failingnew

void* operator new(std::size_t size)
{
    long expected = left.load();
    while (expected >= 0 && !left.compare_exchange_weak(expected, expected - 1)) {
    }
    if (expected == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
