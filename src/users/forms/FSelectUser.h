#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"
#include "vb/Variant.h"

namespace Ui {
class FSelectUser;
}

namespace tavo {

/// "Select User": every user by id with the full name, from which a caller
/// picks one user or, with `MultiSelect`, several. OK hands the chosen users
/// over in `List` ((1 To 2, 1 To ListCount): the user id and the full name)
/// and `ListCount`; Cancel and the close box leave them as they were and set
/// `UserCancelFlag`.
class FSelectUser : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectUser(QWidget* parent = nullptr);
    ~FSelectUser() override;

    /// Whether several rows can be chosen; takes effect at the next RefreshList.
    void MultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
    vb::Variant List() const { return list_; }
    long ListCount() const { return listCount_; }
    bool UserCancelFlag() const { return UserCancel(); }

    /// Fills the list; False after showing "Unable to load user list: " and
    /// the reason when it cannot be read, or an unexpected error.
    bool RefreshList();

  protected:
    void FormCloseBox() override;

  private:
    void onOk();
    void onCancel();

    std::unique_ptr<Ui::FSelectUser> ui;
    bool multiSelect_ = false;
    vb::Variant list_;
    long listCount_ = 0;
};

}  // namespace tavo
