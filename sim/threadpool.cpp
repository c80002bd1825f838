#include "sim/threadpool.h"

#include <algorithm>
#include <system_error>

int THREADPOOL::Cores()
{
    return std::max(1u, std::thread::hardware_concurrency());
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

void THREADPOOL::Run(int total, int size, const std::function<void(int, int)>& work)
{
    std::unique_lock<std::mutex> lock(mutex);
    job = &work;
    count = total;
    grain = std::max(1, size);
    next = 0;
    // The calling thread takes one range; a worker is woken for each further one, up to all.
    const int ranges = count / grain + (count % grain != 0);
    if (threads > 1 && ranges > 1 && !started) Start();
    tickets = std::max(0, std::min(ranges - 1, static_cast<int>(workers.size())));
    pending = tickets;
    const int woken = tickets;
    // Woken after the mutex is free, so that they need not wait for it at once.
    lock.unlock();
    for (int worker = 0; worker < woken; ++worker) wake.notify_one();
    Share();
    lock.lock();
    finished.wait(lock, [this] { return pending == 0; });
    job = nullptr;
}

// Called with the mutex held, so the workers wait for the run that starts them.
void THREADPOOL::Start()
{
    started = true;
    try {
        for (int i = 1; i < threads; ++i)
            workers.emplace_back(&THREADPOOL::Serve, this);
    } catch (const std::system_error&) {
        // Without more threads the runs are shared among the workers there are, or done by the
        // calling thread alone.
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

void THREADPOOL::Serve()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || tickets > 0; });
        if (stopping) return;
        --tickets;
        lock.unlock();
        Share();
        lock.lock();
        if (--pending == 0) finished.notify_one();
    }
}

void THREADPOOL::Share()
{
    for (int begin = next.fetch_add(grain); begin < count; begin = next.fetch_add(grain))
        (*job)(begin, std::min(count, begin + grain));
}
