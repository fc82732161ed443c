#pragma once

/// Pacing of long loops on the host's thread.
namespace tavo::MAppYield {

/// Lets the host's message loop handle what is pending (window events, timers,
/// a click on Cancel), so callers keep their state consistent before calling.
/// The host's yield handles only what is queued, so `force` changes nothing.
void YieldIfInputPending(bool force);

/// Suspends the thread for `milliseconds`; a negative value returns at once.
void SleepMs(long milliseconds);

}  // namespace tavo::MAppYield
