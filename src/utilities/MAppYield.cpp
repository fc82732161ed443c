/*
 * Forwards yields to the host, ignoring the force flag, and blocks the calling thread for positive
 * sleep times.
 */
#include "utilities/MAppYield.h"

#include <chrono>
#include <thread>

#include "host/Host.h"

namespace tavo::MAppYield {

void YieldIfInputPending(bool /*force*/) {
    host::Yield();
}

void SleepMs(long milliseconds) {
    if (milliseconds <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace tavo::MAppYield
