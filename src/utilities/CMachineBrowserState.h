#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavo {

/// The rules of the "Browse for Machine" window, without widgets: the rows
/// of its list during and after the search, the enabled state of OK and
/// Cancel, the status text, when the window hides, and the machine picked.
/// The window calls one member per event and then shows this state.
class CMachineBrowserState {
  public:
    static constexpr const char* SearchingRow = "Searching for machines...";
    static constexpr const char* StoppingText = "Please wait...stopping machine search.";
    static constexpr const char* ReadyText = "Ready.";

    /// The search begins: the list holds the single "Searching..." row.
    void SearchStarted();
    /// A machine was found; returns the stop request to hand back as the
    /// enumeration's cancel flag.
    bool MachineFound(const std::string& name, const std::string& comment);
    /// The search ended: hides when OK was pressed during it with a name in
    /// the box; removes the "Searching..." row, selects the first remaining
    /// row, enables OK and Cancel and shows "Ready.".
    void SearchEnded(const std::string& boxText);
    /// OK: MachineName takes the box's text; hides when no search runs; during
    /// a search with a name, disables OK and asks the search to stop.
    void Ok(const std::string& boxText);
    /// Cancel: during a search asks it to stop and keeps the window open;
    /// otherwise clears MachineName and hides.
    void Cancel();

    const std::string& MachineName() const { return machineName_; }
    bool Searching() const { return searching_; }
    bool StopRequested() const { return stopRequested_; }
    bool OkEnabled() const { return okEnabled_; }
    bool CancelEnabled() const { return cancelEnabled_; }
    /// True once the window is to hide.
    bool Hidden() const { return hidden_; }
    const std::string& StatusText() const { return status_; }
    /// Name and comment of each row.
    const std::vector<std::pair<std::string, std::string>>& Rows() const { return rows_; }
    /// The selected row, -1 for none.
    int SelectedRow() const { return selected_; }

  private:
    std::string machineName_;
    bool searching_ = false;
    bool stopRequested_ = false;
    bool okEnabled_ = true;
    bool cancelEnabled_ = true;
    bool hidden_ = false;
    std::string status_;
    std::vector<std::pair<std::string, std::string>> rows_;
    int selected_ = -1;
};

}  // namespace tavo
