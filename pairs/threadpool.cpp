#include "pairs/threadpool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace {

// How long a worker watches for the next run before it sleeps, and the caller for its workers
// before it sleeps: longer than the ordered stretches between the runs of one pass, short beside
// a frame.
constexpr auto Watch = std::chrono::microseconds(300);

// Spins until `done` answers true or the watch is over; true in the first case.
template <typename Done>
bool Watched(Done done)
{
    if (done()) return true;
    const auto until = std::chrono::steady_clock::now() + Watch;
    for (int spins = 1;; ++spins) {
        if (done()) return true;
        if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

}  // namespace

// The processors this process may run on (taskset, a container's cpuset), not all the machine
// has: workers beyond them would only take turns on the same processors, spinning while they
// wait for each other.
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

void THREADPOOL::Share(JOB work, int total, int size)
{
    job = work;
    count = total;
    grain = size;
    next = 0;
    // The calling thread takes one range; a worker joins for each further one, up to all.
    const int ranges = count / grain + (count % grain != 0);
    if (threads > 1 && ranges > 1 && !started) Start();
    const int joining = std::max(0, std::min(ranges - 1, static_cast<int>(workers.size())));
    pending.store(joining, std::memory_order_relaxed);
    tickets.store(joining, std::memory_order_release);
    // A worker counts itself asleep before it looks at the generation for the last time, so
    // either it sees this run or this thread sees it asleep.
    generation.fetch_add(1);
    if (joining > 0 && sleepers.load() > 0) {
        const std::lock_guard<std::mutex> lock(mutex);
        wake.notify_all();
    }
    Take();
    if (!Watched([this] { return pending.load(std::memory_order_acquire) == 0; })) {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return pending.load(std::memory_order_acquire) == 0; });
    }
}

void THREADPOOL::Start()
{
    started = true;
    try {
        // The workers watch for runs after the last one so far, which they took no part in.
        const unsigned seen = generation.load(std::memory_order_relaxed);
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
bool THREADPOOL::AwaitRun(unsigned& seen)
{
    const auto moved = [&] { return stopping || generation.load() != seen; };
    if (!Watched(moved)) {
        std::unique_lock<std::mutex> lock(mutex);
        ++sleepers;
        wake.wait(lock, moved);
        --sleepers;
    }
    if (stopping) return false;
    seen = generation.load();
    return true;
}

void THREADPOOL::Serve(unsigned seen)
{
    for (;;) {
        if (!AwaitRun(seen)) return;
        // A ticket may belong to a later run than the one seen; taking it makes that run's
        // fields visible, so the work is that run's either way.
        if (tickets.fetch_sub(1, std::memory_order_acq_rel) <= 0) continue;
        Take();
        if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const std::lock_guard<std::mutex> lock(mutex);
            finished.notify_one();
        }
    }
}

// Takes ranges of the run until none is left.
void THREADPOOL::Take()
{
    for (int begin = next.fetch_add(grain); begin < count; begin = next.fetch_add(grain))
        job.call(job.work, begin, std::min(count, begin + grain));
}
