#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reports/forms/CSequenceList.h"
#include "utilities/forms/CFormWindow.h"
#include "vb/Variant.h"

namespace Ui {
class FDisplaySequence;
}

namespace tavo {

class CTableReport;

/// The display order of the members of one report group: the rows by their
/// stored order, numbered 1..n; the two arrow buttons exchange the selected
/// row with its neighbour; OK writes every row's number in one transaction
/// (all or nothing) and hides the window; Cancel and the close box hide it
/// with `UserCancel` True and write nothing. The twins `FReportSequence`
/// (reports of the group) and `FReportGroupSequence` (member groups) differ
/// only in their texts, their store members and the moves at the ends.
class FDisplaySequence : public CFormWindow {
    Q_OBJECT
  public:
    ~FDisplaySequence() override;

    /// Fills the list with the members of the group; False (after showing
    /// why) when they cannot be read.
    bool RefreshList(int32_t ReportGroupID);

    /// The moves of the arrow buttons, the renumbering of the hidden
    /// "Resequence" button and OK, as the buttons run them.
    void MoveUp();
    void MoveDown();
    void Resequence();
    void Save();

  protected:
    /// What the twins differ in.
    struct Texts {
        const char* windowName;
        const char* caption;
        const char* columns[4];
        const char* loadFailure;
        /// The members as the sentence on another program's lock names
        /// them ("the reports").
        const char* members;
        bool focusListAtEnds;
    };
    FDisplaySequence(const Texts& texts, QWidget* parent);

    /// Reads the group's members: id, name, description, stored sequence.
    virtual bool ReadMembers(CTableReport& store, int32_t groupId,
                             std::vector<CSequenceList::Row>& rows) = 0;
    /// Writes one member's number; false on failure.
    virtual bool WriteSequence(CTableReport& store, int32_t groupId, int32_t memberId,
                               int32_t sequence) = 0;

    void FormCloseBox() override;

  private:
    void Move(bool up);
    void ShowRows(long selected);
    void onCancel();
    CTableReport& Store();
    /// Whether the list holds the members the group has as stored now (also
    /// when they cannot be read).
    bool ListedAsStored(CTableReport& store);

    std::unique_ptr<Ui::FDisplaySequence> ui;
    std::unique_ptr<CTableReport> store_;
    Texts texts_;
    CSequenceList rows_;
    int32_t groupId_ = 0;
};

/// "Report Display Sequence": the reports of a group.
class FReportSequence : public FDisplaySequence {
    Q_OBJECT
  public:
    explicit FReportSequence(QWidget* parent = nullptr);

  protected:
    bool ReadMembers(CTableReport& store, int32_t groupId,
                     std::vector<CSequenceList::Row>& rows) override;
    bool WriteSequence(CTableReport& store, int32_t groupId, int32_t memberId,
                       int32_t sequence) override;
};

/// "Report Group Display Sequence": the member groups of a group.
class FReportGroupSequence : public FDisplaySequence {
    Q_OBJECT
  public:
    explicit FReportGroupSequence(QWidget* parent = nullptr);

  protected:
    bool ReadMembers(CTableReport& store, int32_t groupId,
                     std::vector<CSequenceList::Row>& rows) override;
    bool WriteSequence(CTableReport& store, int32_t groupId, int32_t memberId,
                       int32_t sequence) override;
};

}  // namespace tavo
