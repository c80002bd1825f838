#ifndef THREADPOOL_H
#define THREADPOOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A few worker threads that share out one range of work at a time with the thread that asks for
// it. The workers are started at the first run that needs them. Between runs they watch for the
// next one for a short while, so that a pass of several runs does not wait for them to wake up
// each time, and then sleep on a condition variable, so that an idle pool costs no processor
// time.
//
// A run is over when its ranges are done, whoever did them: a worker that the system has not
// let run takes no part, and holds nothing up, unless it had taken a range before it stopped.
class THREADPOOL {
public:
    // Every processor this process may run on.
    static int Cores();

    explicit THREADPOOL(int threads = Cores());
    ~THREADPOOL();
    THREADPOOL(const THREADPOOL&) = delete;
    THREADPOOL& operator=(const THREADPOOL&) = delete;

    // How many threads a run may use, the calling one included; at least 1.
    void SetThreads(int threads);
    int GetThreads() const;

    // Calls work(begin, end) for consecutive ranges of at most `grain` indexes that together
    // cover [0, count), handed out in increasing order to the calling thread and the workers;
    // returns when every range is done. A run of one range stays on the calling thread. The work
    // must not throw. Runs come from one thread at a time.
    template <typename Work>
    void Run(int count, int grain, const Work& work)
    {
        // Small systems step many times a frame: work for the calling thread alone costs
        // nothing beyond the calls.
        const int size = grain > 1 ? grain : 1;
        if (count <= size || threads == 1) {
            for (int begin = 0; begin < count; begin += size)
                work(begin, begin + size < count ? begin + size : count);
            return;
        }
        Share({&work, &Call<Work>}, count, size);
    }

private:
    // A run's work without its type.
    struct JOB {
        const void* work;
        void (*call)(const void* work, int begin, int end);
    };

    template <typename Work>
    static void Call(const void* work, int begin, int end)
    {
        (*static_cast<const Work*>(work))(begin, end);
    }

    void Share(JOB job, int count, int grain);
    void Start(std::uint32_t seen);
    void Stop();
    void Serve(std::uint32_t seen);
    bool AwaitRun(std::uint32_t& seen);
    void Take(std::uint32_t run);
    void AwaitRanges(int ranges);

    int threads;
    bool started = false;
    std::vector<std::thread> workers;

    // The run in progress, read by a worker only between two readings of the cursor that find
    // the same run open (Take).
    std::atomic<const void*> work{nullptr};
    std::atomic<void (*)(const void*, int, int)> call{nullptr};
    std::atomic<int> count{0};
    std::atomic<int> grain{1};
    // The run's number and the first index of the next range to take, in one word, so that a
    // worker takes a range of the run it has read and of no later one.
    std::atomic<std::uint64_t> cursor{0};
    // The ranges of the run that are done.
    std::atomic<int> done{0};

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    // Workers asleep on `wake`, and whether the pool is being stopped; both changed under the
    // mutex.
    std::atomic<int> sleepers{0};
    std::atomic<bool> stopping{false};
};

#endif
