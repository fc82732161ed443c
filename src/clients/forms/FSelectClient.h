#pragma once

#include <memory>
#include <string>

#include "clients/CTableClient.h"
#include "utilities/forms/CFormWindow.h"
#include "vb/Variant.h"

namespace Ui {
class FSelectClient;
}

namespace tavo {

/// "Select Client": every client by account code and name; one or, with
/// `MultiSelect`, several are picked. OK hands them over in `List` and
/// `ListCount` (the codes exactly as stored); Cancel and the close box set
/// `UserCancelFlag` and keep the earlier pick.
class FSelectClient : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectClient(QWidget* parent = nullptr);
    ~FSelectClient() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableClient.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Whether several clients may be picked; reaches the list at the next fill.
    void MultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
    bool MultiSelect() const { return multiSelect_; }
    /// The picked clients as (1 To 4, 1 To ListCount): 1 the account code,
    /// 2 the name, 3 and 4 empty. Empty before the first pick.
    const vb::Variant& List() const { return list_; }
    long ListCount() const { return listCount_; }
    /// True after Cancel or the close box, False after OK (and before either).
    bool UserCancelFlag() const { return UserCancel(); }

    /// Fills the list; False after showing a failed read or a run-time error.
    bool RefreshList();

  protected:
    void FormCloseBox() override;

  private:
    void onOk();
    void onCancel();

    std::unique_ptr<Ui::FSelectClient> ui;
    CTableClient clients_;
    bool multiSelect_ = false;
    vb::Variant list_;
    long listCount_ = 0;
};

}  // namespace tavo
