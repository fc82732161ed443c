#pragma once

#include <string>

#include "vb/Collection.h"

namespace tavo {

/// The entries of one process in the event-log viewer: the process id, the
/// title shown for the group, and the group's entries (the viewer adds one
/// display text per entry, keyed by entry).
class CEvtVwrProcessItem {
  public:
    vb::Collection& ItemList() { return items_; }
    const vb::Collection& ItemList() const { return items_; }
    const std::string& ProcessId() const { return processId_; }
    void ProcessId(const std::string& value) { processId_ = value; }
    const std::string& Title() const { return title_; }
    void Title(const std::string& value) { title_ = value; }

    /// Replaces the entries with an empty collection and empties the title;
    /// the process id stays.
    void Clear() {
        items_ = vb::Collection();
        title_.clear();
    }

  private:
    vb::Collection items_;
    std::string processId_;
    std::string title_;
};

}  // namespace tavo
