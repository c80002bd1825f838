#include "app/stopsignals.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace {

// Any thread may take the signal, the pair pass's workers among them, and the main loop reads it
// on its own: an atomic, which a handler may write when it needs no lock.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler cannot take a lock");

void Catch(int signal)
{
    caught.store(signal, std::memory_order_relaxed);
}

}  // namespace

void CatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = Catch;
    sigemptyset(&action.sa_mask);
    // One catch each: the signal's default is back for the next one.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

int StopSignal()
{
    return caught.load(std::memory_order_relaxed);
}
