#pragma once

#include <functional>
#include <span>
#include <string>

#include "feeds/forms/MFeedLoadWindow.h"
#include "utilities/forms/CSizeBeforeRun.h"
#include "utilities/forms/CFormWindow.h"

class QRadioButton;

namespace tavo {

/// What the feed load windows share: the loading and cancel flags, a close
/// request (close button, Esc, close box) that cancels a running load
/// instead of closing, the remembered values of the window's settings, and
/// the placement restored on every activation.
class CFeedLoadWindow : public CFormWindow {
    Q_OBJECT
  public:
    /// True while a load runs.
    bool IsLoading() const { return loading_; }

  protected:
    explicit CFeedLoadWindow(QWidget* parent);

    void FormActivate() override;
    void FormCloseBox() override;
    /// During a load: sets the cancel flag (the loader sees it at its next
    /// progress event) and calls `CancelRequested`; otherwise hides the window.
    void OnClose();
    /// What a window shows when a cancel is requested.
    virtual void CancelRequested() {}
    /// A remembered value of the window's settings ("" when none).
    std::string Remembered(const char* Name) const;
    /// Stores a remembered value.
    void Remember(const char* Name, const std::string& Value) const;

    /// The controls the window switches between its idle and loading states.
    virtual MFeedLoadWindow::LoadControls Controls() const = 0;
    /// Switches between the idle and the loading state.
    virtual void SetLoading(bool loading) = 0;

    /// Names the option buttons `Name(0)`, `Name(1)`, …; with `OnClick`, a
    /// click on a button calls it with the button's index.
    void SetUpOptions(std::span<QRadioButton* const> Options, const char* Name,
                      const std::function<void(int)>& OnClick = {});
    /// The index of the first checked option button; -1 when none is.
    static int CheckedOption(std::span<QRadioButton* const> Options);

    /// One load of a chosen file: hands the loader the file, the connection
    /// and the settings, remembers the file under `RememberedName`, shows the
    /// progress with the busy cursor while `Load` runs in a load group of its
    /// own, then hides the progress and reports the records loaded or the
    /// loader's error.
    template <class Loader, class Load>
    void LoadFile(Loader& loader, const std::string& FileName, const char* RememberedName,
                  Load&& load) {
        loader.SetFileName(FileName);
        loader.SetAdoConnectionRef(AdoConnectionRef());
        loader.SetConfigSettingsRef(ConfigSettingsRef().get());
        BeginFileLoad(RememberedName, FileName);
        loader.LoadGroupBegin();
        const bool loaded = load();
        loader.LoadGroupEnd();
        EndFileLoad(loaded, loader.RecsLoadedCount(), loader.LastErrorMessage());
    }
    /// A file load's progress: the bar and the label at `PctDone`, a yield
    /// every five percent, and the cancel flag handed back.
    void FilePercentDone(long PctDone, bool& CancelFlag);
    /// Whether a loader's error text is the user's own choice to stop (a
    /// cancel, or No to a question), which is told as information.
    static bool StoppedByUser(const std::string& Error);

    bool loading_ = false;
    bool cancel_ = false;

  private:
    void BeginFileLoad(const char* RememberedName, const std::string& FileName);
    void EndFileLoad(bool Loaded, long Count, const std::string& Error);

    /// A load's progress frame may make the window grow; it shrinks back after.
    CSizeBeforeRun sizeBeforeRun_;
};

}  // namespace tavo
