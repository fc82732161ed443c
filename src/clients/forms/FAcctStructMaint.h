#pragma once

#include <string>

#include "utilities/forms/CFormWindow.h"
#include "vb/Variant.h"

class QLabel;
class QLineEdit;

namespace tavo {

class CEditGrid;

/// "Account Code Structure Maintenance": one structure's start offset and its
/// levels (description and length) in a grid with their running totals; a
/// total that ends beyond an account code's 128 characters, counted from the
/// start offset, is shown red and refused by OK. OK stores the levels that
/// have a length as levels 1 to n, when the user changed the structure, as
/// long as it is stored as it was read: a structure another administrator
/// changed or removed meanwhile is reported and the window stays open.
class FAcctStructMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FAcctStructMaint(QWidget* parent = nullptr);
    ~FAcctStructMaint() override;

    /// Shows the named structure (offset "1" and no levels for a name not
    /// stored yet). False, after a box with the reason, when it cannot be
    /// read: the window is then not to be shown.
    bool RefreshAcctCodeStruct(const std::string& name);

  private:
    void RenumberLevels();
    void RecalcFullLengths();
    void onAddEntry();
    void onInsertEntry();
    void onRemoveEntry();
    /// The start offset box as a number; 1 when it holds none.
    long StartOffset() const;
    /// The start offset and levels as the window holds them, as OK writes them.
    void EditedStructure(long& startOffset, vb::Variant& list, long& count) const;
    void onOk();
    void onCancel();

    QLabel* lblAcctCodeStruct_ = nullptr;
    QLineEdit* txtStartOffset_ = nullptr;
    CEditGrid* grdMain_ = nullptr;
    std::string name_;
    bool filling_ = false;
    /// The structure as shown when read: OK writes only what differs from it.
    long readOffset_ = 0;
    vb::Variant readLevels_;
    long readCount_ = 0;
};

}  // namespace tavo
