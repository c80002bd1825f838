#ifndef THREADPOOL_H
#define THREADPOOL_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A few worker threads that share out one range of work at a time with the thread that asks for
// it. The workers are started at the first run that needs them. Between runs they watch for the
// next one for a short while, so that a pass of many short runs does not wait for them to wake
// up each time, and then sleep on a condition variable, so that an idle pool costs no processor
// time.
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

    void Share(JOB work, int count, int grain);
    void Start();
    void Stop();
    void Serve(unsigned seen);
    bool AwaitRun(unsigned& seen);
    void Take();

    int threads;
    bool started = false;
    std::vector<std::thread> workers;

    // The run in progress: written before `tickets` is set and `generation` counts it, and read
    // by a worker only after it has taken a ticket.
    JOB job{};
    int count = 0;
    int grain = 1;
    std::atomic<int> next{0};
    // Workers that may still join the run, those that have joined and not finished, and the
    // number of runs so far.
    std::atomic<int> tickets{0};
    std::atomic<int> pending{0};
    std::atomic<unsigned> generation{0};

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    // Workers asleep on `wake`, and whether the pool is being stopped; both changed under the
    // mutex.
    std::atomic<int> sleepers{0};
    std::atomic<bool> stopping{false};
};

#endif
