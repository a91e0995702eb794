/*
 * Holds the test switch that runAside reads before starting a thread; relaxed order, since it
 * guards no other data.
 */
#include "kl_threads.h"

#include <atomic>

namespace {

std::atomic<bool> allowed = true;

}  // namespace

bool threads::secondThreadsAllowed()
{
    return allowed.load(std::memory_order_relaxed);
}

void threads::setSecondThreadsAllowed(bool value)
{
    allowed.store(value, std::memory_order_relaxed);
}
