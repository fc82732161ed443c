#pragma once

#include <memory>
#include <string>

#include <QObject>

#include "configui/CConfigOptionScope.h"

class QLabel;
class QPushButton;

namespace tavo {

class CFormWindow;
class CKeyedList;
class CTableConfigOptions;

/// Drives a list of named configuration options of one scope over the list
/// view and the three buttons a window gives it: the refill with its
/// reselection by key, Add (input box, existence check, creation with an empty
/// value, then the option's edit window), Edit, the removal walk, the header
/// sort and the focus rules. Texts and option table members come from the
/// scope's `CConfigOptionScope`. The connection and the configuration object
/// are the window's. The list windows and the Configuration dialog's "Option
/// List" page each make one; the page differs in the points of `Mode`.
class COptionListController : public QObject {
    Q_OBJECT
  public:
    struct Mode {
        /// Refill, Add and Remove first need a connection ("The Database
        /// reference has not been set.").
        bool NeedsConnection = false;
        /// A header click sorts the rows (in the order that flips on every
        /// click) and the sort holds for later refills.
        bool Sorts = true;
        /// After an Edit that was not cancelled, the configuration object is
        /// loaded again before the refill.
        bool LoadsSettingsAfterEdit = false;
        /// A fresh option table object for every refill, add and remove,
        /// instead of one for the controller's life.
        bool FreshTablePerCall = false;

        static Mode ListWindow() { return {}; }
        static Mode DialogPage() { return {true, false, true, true}; }
    };

    COptionListController(CFormWindow& window, EConfigOptionScope scope, CKeyedList& list,
                          QPushButton& add, QPushButton& edit, QPushButton& remove, Mode mode);
    ~COptionListController() override;

    const CConfigOptionScope& Scope() const { return scope_; }
    /// The user's or group's id the actions work on (unused at global scope).
    const std::string& Id() const { return id_; }
    void Id(std::string id) { id_ = std::move(id); }

    /// Refills the list: the row of `selectName` (when given) or else the row
    /// current before becomes the only selected row. False, with the list
    /// shown again as it was, when the options cannot be read (see NotRead).
    bool Refill(const std::string& selectName);
    /// The label on which NotRead says that the list was not read (hidden
    /// until then).
    void ShowNotReadOn(QLabel& notice);
    /// The options could not be read (`reason` says why, after the label's
    /// own opening; `connectionLost`: it ends with how to connect anew after
    /// a lost connection). While no refill has read them, the list shows no
    /// rows as if none were stored: the label of ShowNotReadOn says that the
    /// list was not read and why, and, unless the connection was lost (as
    /// `connectionLost` or `reason` shows), that it is read when the page is
    /// entered again; Add, Edit and Remove stay off until a refill reads
    /// them. A list read before keeps its rows and buttons.
    void NotRead(const std::string& reason, bool connectionLost = false);
    void Add();
    void Edit();
    void Remove();

  private:
    CTableConfigOptions& Table();
    bool HasConnection() const;
    void FocusList();
    /// Opens the scope's edit window on the option; true once it was shown
    /// (`cancelled` then its UserCancel). An option that is gone or cannot be
    /// read is said in a box, the window not shown, and `gone` set for the
    /// former.
    bool EditOption(const std::string& name, bool& cancelled, bool* gone = nullptr);
    void onDoubleClick();
    /// A refill read the options: the notice goes, the buttons are on.
    void Read();

    CFormWindow& window_;
    const CConfigOptionScope& scope_;
    CKeyedList& list_;
    QPushButton& add_;
    QPushButton& edit_;
    QPushButton& remove_;
    QLabel* notice_ = nullptr;
    /// Whether a refill has read the options.
    bool read_ = false;
    Mode mode_;
    std::string id_;
    std::unique_ptr<CTableConfigOptions> table_;
};

}  // namespace tavo
