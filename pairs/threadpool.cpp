#include "pairs/threadpool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace {

// How long a worker watches for the next run before it sleeps, and the caller for the last
// ranges before it sleeps: longer than the stretches between the runs of one pass, short beside
// a frame.
constexpr auto Watch = std::chrono::microseconds(300);

// The cursor's index while a run's fields are being written: no range can be taken.
constexpr std::uint32_t Closed = 0xffffffffu;

constexpr std::uint64_t Cursor(std::uint32_t run, std::uint32_t index)
{
    return static_cast<std::uint64_t>(run) << 32 | index;
}

constexpr std::uint32_t RunOf(std::uint64_t cursor)
{
    return static_cast<std::uint32_t>(cursor >> 32);
}

constexpr std::uint32_t IndexOf(std::uint64_t cursor)
{
    return static_cast<std::uint32_t>(cursor);
}

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until `done` answers true or the watch is over; true in the first case.
template <typename Done>
bool Watched(Done done)
{
    if (done()) return true;
    const auto until = std::chrono::steady_clock::now() + Watch;
    for (int spins = 1;; ++spins) {
        if (done()) return true;
        if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
        Pause();
    }
}

int RangesOf(int count, int grain)
{
    return count / grain + (count % grain != 0);
}

}  // namespace

// The processors this process may run on (taskset, a container's cpuset), not all the machine
// has: workers beyond them would only take turns on the same processors.
int THREADPOOL::Cores()
{
#if defined(__EMSCRIPTEN__)
    // A browser's or Node.js's workers have no affinity: as many as the processors it reports.
    return std::max(1u, std::thread::hardware_concurrency());
#else
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

THREADPOOL::THREADPOOL(int threads) : threads(std::max(1, threads)) {}

THREADPOOL::~THREADPOOL()
{
    Stop();
}

void THREADPOOL::SetThreads(int count)
{
    Stop();
    threads = std::max(1, count);
}

int THREADPOOL::GetThreads() const
{
    return threads;
}

// The cursor is closed while the run's fields change, so that a worker still reading those of
// the last run sees the cursor move and lets them be; it opens at index 0 once they are written.
// Each field is stored with release: a worker that reads a new one reads the closed cursor after
// it, or a later one.
void THREADPOOL::Share(JOB job, int total, int size)
{
    const std::uint32_t run = RunOf(cursor.load()) + 1;
    if (!started) Start(run - 1);
    cursor.store(Cursor(run, Closed));
    work.store(job.work, std::memory_order_release);
    call.store(job.call, std::memory_order_release);
    count.store(total, std::memory_order_release);
    grain.store(size, std::memory_order_release);
    done.store(0, std::memory_order_relaxed);
    // A worker counts itself asleep before it looks at the cursor for the last time, so either
    // it sees this run or this thread sees it asleep.
    cursor.store(Cursor(run, 0));
    if (sleepers.load() > 0) {
        const std::lock_guard<std::mutex> lock(mutex);
        wake.notify_all();
    }
    Take(run);
    AwaitRanges(RangesOf(total, size));
}

void THREADPOOL::Start(std::uint32_t seen)
{
    started = true;
    try {
        for (int i = 1; i < threads; ++i) workers.emplace_back(&THREADPOOL::Serve, this, seen);
    } catch (const std::system_error&) {
        // Without more threads the runs are shared among the workers there are, or done by the
        // calling thread alone.
    } catch (const std::bad_alloc&) {
        // The same without memory for a thread.
    }
}

void THREADPOOL::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) worker.join();
    workers.clear();
    started = false;
    stopping = false;
}

// Waits for a run after the one numbered `seen`; false when the pool stops instead.
bool THREADPOOL::AwaitRun(std::uint32_t& seen)
{
    const auto moved = [&] { return stopping || RunOf(cursor.load()) != seen; };
    if (!Watched(moved)) {
        std::unique_lock<std::mutex> lock(mutex);
        ++sleepers;
        wake.wait(lock, moved);
        --sleepers;
    }
    if (stopping) return false;
    seen = RunOf(cursor.load());
    return true;
}

void THREADPOOL::Serve(std::uint32_t seen)
{
    while (AwaitRun(seen)) Take(seen);
}

// Takes ranges of the run until none is left, or the run is over. A range is taken only with
// the run's fields as read between two readings of the cursor that found it the same and open:
// those are the fields of that run, which stay as they are until the range is done.
void THREADPOOL::Take(std::uint32_t run)
{
    for (;;) {
        std::uint64_t seen = cursor.load(std::memory_order_acquire);
        if (RunOf(seen) != run) return;
        if (IndexOf(seen) == Closed) {
            Pause();
            continue;
        }
        const int total = count.load(std::memory_order_acquire);
        const int size = grain.load(std::memory_order_acquire);
        const void* const job = work.load(std::memory_order_acquire);
        const auto function = call.load(std::memory_order_acquire);
        if (cursor.load(std::memory_order_relaxed) != seen) continue;
        const int begin = static_cast<int>(IndexOf(seen));
        if (begin >= total) return;
        if (!cursor.compare_exchange_weak(seen, seen + static_cast<std::uint32_t>(size),
                                          std::memory_order_acq_rel))
            continue;
        function(job, begin, std::min(total, begin + size));
        if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == RangesOf(total, size)) {
            const std::lock_guard<std::mutex> lock(mutex);
            finished.notify_one();
        }
    }
}

// Waits until the run's ranges are done: the calling thread has taken the last one it could, and
// the others are being done by the workers that took them.
void THREADPOOL::AwaitRanges(int ranges)
{
    const auto over = [&] { return done.load(std::memory_order_acquire) == ranges; };
    if (!Watched(over)) {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, over);
    }
}
