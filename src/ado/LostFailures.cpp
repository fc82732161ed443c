/*
 * Remembers, for the whole process, the descriptions of failures on connections the database had
 * ended, so that a message text can later be recognised as reporting one.
 * NoteFailureOfLostConnection adds to the one list in Kept, and the lookups search a text for its
 * entries. Noting and searching both hold the list's mutex and first drop entries whose session
 * has gone.
 */
#include "LostFailures.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include "Errors.h"

namespace tavo::ado {
namespace {

/// A failure's description, and the session it failed on.
struct LostFailure {
    std::weak_ptr<const void> session;
    std::string description;
};

/// The failures kept: the newest last, at most MaxKept.
struct LostFailures {
    static constexpr std::size_t MaxKept = 64;
    std::mutex mutex;
    std::vector<LostFailure> failures;

    /// Drops the failures whose session has gone. The caller holds the mutex.
    void DropEnded() {
        std::erase_if(failures, [](const LostFailure& f) { return f.session.expired(); });
    }
};

LostFailures& Kept() {
    static LostFailures kept;
    return kept;
}

}  // namespace

bool ShowsFailureOfLostConnection(const std::string& text) {
    return FailureOfLostConnectionAt(text) != std::string::npos;
}

std::size_t FailureOfLostConnectionAt(const std::string& text) {
    LostFailures& kept = Kept();
    std::lock_guard lock(kept.mutex);
    kept.DropEnded();
    std::size_t first = std::string::npos;
    // npos is the largest size_t, so a description the text lacks cannot lower the minimum.
    for (const LostFailure& f : kept.failures) first = std::min(first, text.find(f.description));
    return first;
}

void NoteFailureOfLostConnection(const std::weak_ptr<const void>& session, const Errors& errors) {
    LostFailures& kept = Kept();
    std::lock_guard lock(kept.mutex);
    kept.DropEnded();
    for (const Error& record : errors) {
        if (record.Number() == 0 || record.Description().empty()) continue;
        const bool known =
            std::any_of(kept.failures.begin(), kept.failures.end(), [&](const LostFailure& f) {
                // Neither owner ordering before the other means the same session; this needs no
                // locking of the weak pointers.
                return f.description == record.Description() && !f.session.owner_before(session) &&
                       !session.owner_before(f.session);
            });
        if (!known) kept.failures.push_back({session, record.Description()});
    }
    // The oldest go first: with 70 kept, the first 6 are dropped.
    if (kept.failures.size() > LostFailures::MaxKept)
        kept.failures.erase(kept.failures.begin(),
                            kept.failures.end() - static_cast<long>(LostFailures::MaxKept));
}

}  // namespace tavo::ado
