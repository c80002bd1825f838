#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <time.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "pairs/threadpool.h"

namespace {

// The threads of this process. A WebAssembly program's threads are workers that Node.js or the
// browser has started before it, and that host a thread while it runs: the program's own are its
// main thread and the workers that host one.
int Threads()
{
#if defined(__EMSCRIPTEN__)
    return 1 + EM_ASM_INT({ return PThread.runningWorkers.length; });
#else
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        ADD_FAILURE() << "no /proc/self/task";
        return 0;
    }
    int count = 0;
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
#endif
}

// The threads of this process once `expected` are left, or as many as there are after ten
// seconds: a joined thread's task can outlast the join for a moment, under qemu-user above all,
// which lets the join go on before the emulating thread has ended.
int ThreadsOnceSettledAt(int expected)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int threads = Threads();
    while (threads != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        threads = Threads();
    }
    return threads;
}

// The processor time of the whole process, every thread's. Under Node.js, which keeps no such
// clock for a WebAssembly program, Node.js's own: the program's workers are its threads.
double ProcessorSeconds()
{
#if defined(__EMSCRIPTEN__)
    return EM_ASM_DOUBLE({
        const used = process.cpuUsage();
        return (used.user + used.system) / 1e6;
    });
#else
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
#endif
}

struct Share {
    int count;
    int grain;
    int threads;
};

TEST(ThreadPool, CoversEveryIndexOnceInRangesOfTheGrain)
{
    const Share shares[] = {{1, 1, 1},  {10, 3, 1}, {10, 3, 4},  {1000, 7, 8},
                            {5, 1, 16}, {7, 10, 4}, {64, 64, 3}, {65, 64, 3}};
    for (const Share& share : shares) {
        SCOPED_TRACE(testing::Message() << share.count << " by " << share.grain << " on "
                                        << share.threads << " threads");
        THREADPOOL pool(share.threads);
        for (int run = 0; run < 3; ++run) {
            std::unique_ptr<std::atomic<int>[]> hits(new std::atomic<int>[share.count]);
            for (int i = 0; i < share.count; ++i) hits[i] = 0;
            std::atomic<bool> misshapen{false};
            pool.Run(share.count, share.grain, [&](int begin, int end) {
                if (begin % share.grain != 0 || end <= begin || end - begin > share.grain ||
                    (end - begin < share.grain && end != share.count))
                    misshapen = true;
                for (int i = begin; i < end; ++i) ++hits[i];
            });
            EXPECT_FALSE(misshapen);
            for (int i = 0; i < share.count; ++i) ASSERT_EQ(hits[i], 1) << "index " << i;
        }
    }
}

// Runs of every shape back to back, as a pass makes them: a worker that comes late to one, or
// still reads one as the next begins, takes no range of it into the next, nor one of the next
// with the work of the last.
TEST(ThreadPool, KeepsEachRunsRangesToItsOwnWork)
{
    THREADPOOL pool(6);
    std::vector<std::atomic<int>> hits(64);
    std::atomic<int> current{-1}, strays{0};
    for (int run = 0; run < 3000; ++run) {
        const int count = 2 + run % 61, grain = 1 + run % 5;
        for (int i = 0; i < count; ++i) hits[i] = 0;
        current = run;
        pool.Run(count, grain, [&, count, run](int begin, int end) {
            if (current != run || end > count) ++strays;
            for (int i = begin; i < end && i < count; ++i) ++hits[i];
        });
        current = -1;
        for (int i = 0; i < count; ++i) ASSERT_EQ(hits[i], 1) << "run " << run << ", index " << i;
    }
    EXPECT_EQ(strays, 0);
}

TEST(ThreadPool, SharesManyRangesAndKeepsOneOnTheCallingThread)
{
    THREADPOOL pool(4);
    const struct {
        int count;
        int grain;
        bool shared;
    } runs[] = {{5, 5, false}, {1, 8, false}, {400, 1, true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.count);
        std::mutex mutex;
        std::set<std::thread::id> seen;
        pool.Run(run.count, run.grain, [&](int, int) {
            // Long enough that a woken worker finds ranges left.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::lock_guard<std::mutex> lock(mutex);
            seen.insert(std::this_thread::get_id());
        });
        EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u);
        EXPECT_EQ(seen.size() > 1, run.shared);
    }
}

TEST(ThreadPool, StartsItsWorkersAtTheFirstSharedRunAndStopsThemWhenResized)
{
    const int before = Threads();
    THREADPOOL pool(6);
    EXPECT_EQ(Threads(), before);
    pool.Run(3, 3, [](int, int) {});
    EXPECT_EQ(Threads(), before);
    pool.Run(100, 1, [](int, int) {});
    EXPECT_EQ(Threads(), before + 5);
    pool.SetThreads(1);
    EXPECT_EQ(pool.GetThreads(), 1);
    EXPECT_EQ(ThreadsOnceSettledAt(before), before);
    pool.Run(100, 1, [](int, int) {});
    EXPECT_EQ(Threads(), before);
}

// Workers that spun while waiting for work would burn several processor seconds per second.
TEST(ThreadPool, IdleWorkersSleep)
{
    THREADPOOL pool(8);
    pool.Run(1000, 1, [](int, int) {});
    const double start = ProcessorSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(ProcessorSeconds() - start, 0.05);
}

// A process held to fewer processors than the machine has (taskset, a container's cpuset) runs
// as many threads as it may use: more would take turns on the same ones. A browser's workers
// have no affinity.
#if !defined(__EMSCRIPTEN__)
TEST(ThreadPool, CoresAreTheProcessorsThisProcessMayRunOn)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(THREADPOOL::Cores(), CPU_COUNT(&allowed));
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(THREADPOOL::Cores(), 1);
    EXPECT_EQ(THREADPOOL().GetThreads(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
}
#endif

}  // namespace
