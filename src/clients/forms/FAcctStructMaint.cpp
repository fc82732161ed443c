/*
 * Edits one account code structure as a grid of levels, where the user types each level's length
 * and the window derives the running full length. The table stores full lengths, so loading turns
 * them into single lengths by subtraction and `RecalcFullLengths` adds them up again after edits.
 * `RefreshAcctCodeStruct` must succeed before OK is used: it sets the name and keeps a snapshot of
 * the values read. OK gathers the grid through `EditedStructure`, checks the limit and passes
 * snapshot and new values to the table together.
 */
#include "clients/forms/FAcctStructMaint.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "clients/CTableAccountStructure.h"
#include "clients/forms/MAcctLevelRules.h"
#include "clients/forms/MClientForms.h"
#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "utilities/forms/CEditGrid.h"
#include "vb/Information.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;
using MClientForms::Q;
using MClientForms::S;

// Grid columns from 0. Grid row 0 holds the headers, so level n sits in row n and loops over
// levels start at 1.
enum Column { ColLevel, ColDescription, ColLength, ColFullLength };

// Backgrounds of the Full Length cell: grey within the limit, red once `RunningTotals` flags the
// level as over it.
const QColor NormalTotal = QColor(Qt::lightGray);
const QColor OverTotal = QColor(255, 0, 0);

}  // namespace

FAcctStructMaint::FAcctStructMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FAcctStructMaint");
    setWindowTitle("Account Code Structure Maintenance");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("account_code_structure_edit");

    lblAcctCodeStruct_ = new QLabel("Account Code Structure: ", this);
    lblAcctCodeStruct_->setObjectName("lblAcctCodeStruct");
    txtStartOffset_ = MClientForms::NewTextBox(this, "txtStartOffset", 3);
    txtStartOffset_->setAlignment(Qt::AlignRight);
    txtStartOffset_->setText("1");
    txtStartOffset_->setFixedWidth(60);

    grdMain_ = new CEditGrid(this);
    grdMain_->setObjectName("grdMain");
    grdMain_->SetCols(4);
    grdMain_->SetRows(1);
    const char* headers[] = {"Level", "Description", "Length", "Full Length"};
    for (int c = 0; c < 4; ++c) grdMain_->SetTextMatrix(0, c, headers[c]);
    grdMain_->SetColumnEditMask(ColLevel, "99");
    grdMain_->SetColumnEditMask(ColLength, "999");
    grdMain_->SetColumnEditMask(ColFullLength, "999");
    grdMain_->SetColumnMaxLength(ColDescription, 255);
    grdMain_->SetColumnAlignment(ColDescription, Qt::AlignLeft | Qt::AlignVCenter);
    grdMain_->SetColumnAlignment(ColLength, Qt::AlignRight | Qt::AlignVCenter);
    grdMain_->horizontalHeader()->setSectionResizeMode(ColDescription, QHeaderView::Stretch);
    grdMain_->EditOnFocus(true);
    // Level and Full Length are written by the window alone.
    grdMain_->SetBeforeEdit([](int, int col) { return col == ColDescription || col == ColLength; });
    // Corrects the text in place through the reference and accepts it in every case, so an entry
    // is adjusted, not refused.
    grdMain_->SetValidateEdit([](int, int col, QString& text) {
        if (col == ColDescription) text = Q(vb::Trim(text.toStdString()));
        if (col == ColLength) text = Q(MAcctLevelRules::LengthAfterEdit(text.toStdString()));
        return true;
    });
    connect(grdMain_, &CEditGrid::cellEdited, this, [this](int, int col) {
        // A changed length moves the full length of its own row and of the rows below; a
        // description affects no total.
        if (col == ColLength) RecalcFullLengths();
    });

    auto* frame = new QGroupBox("[ Define Account Code Levels ]", this);
    frame->setObjectName("fraLevels");
    QPushButton* addEntry = MClientForms::NewButton(this, "btnAddEntry", "Add Entry");
    QPushButton* insertEntry = MClientForms::NewButton(this, "btnInsertEntry", "Insert Entry");
    QPushButton* removeEntry = MClientForms::NewButton(this, "btnRemoveEntry", "Remove Entry");
    auto* entries = new QHBoxLayout;
    entries->addWidget(addEntry);
    entries->addWidget(insertEntry);
    entries->addWidget(removeEntry);
    entries->addStretch();
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(grdMain_);
    frameLayout->addLayout(entries);

    QPushButton* ok = MClientForms::NewButton(this, "btnOk", "OK");
    ok->setDefault(true);
    QPushButton* cancel = MClientForms::NewButton(this, "btnCancel", "Cancel");
    auto* offset = new QHBoxLayout;
    offset->addWidget(new QLabel("Starting Offset into Account Code:", this));
    offset->addWidget(txtStartOffset_);
    offset->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblAcctCodeStruct_);
    main->addLayout(offset);
    main->addWidget(frame);
    main->addLayout(buttons);
    resize(520, 380);

    // The levels run from the start offset: which full lengths are too long
    // follows the offset.
    connect(txtStartOffset_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string corrected = MAcctLevelRules::OffsetWhileTyping(text.toStdString());
        // The text is replaced only when it differs, since `setText` moves the cursor. It emits no
        // `textEdited`, so this handler does not call itself again.
        if (corrected != text.toStdString()) {
            txtStartOffset_->setText(Q(corrected));
            txtStartOffset_->end(false);
        }
        RecalcFullLengths();
    });
    connect(txtStartOffset_, &QLineEdit::editingFinished, this, [this] {
        // Runs on Enter or when the box loses focus, and puts the final form of the offset in
        // place before the totals are checked against it.
        txtStartOffset_->setText(Q(MAcctLevelRules::OffsetWhenLeft(S(txtStartOffset_))));
        RecalcFullLengths();
    });
    connect(addEntry, &QPushButton::clicked, this, &FAcctStructMaint::onAddEntry);
    connect(insertEntry, &QPushButton::clicked, this, &FAcctStructMaint::onInsertEntry);
    connect(removeEntry, &QPushButton::clicked, this, &FAcctStructMaint::onRemoveEntry);
    connect(ok, &QPushButton::clicked, this, &FAcctStructMaint::onOk);
    connect(cancel, &QPushButton::clicked, this, &FAcctStructMaint::onCancel);
}

FAcctStructMaint::~FAcctStructMaint() = default;

bool FAcctStructMaint::RefreshAcctCodeStruct(const std::string& name) {
    // Kept for `onOk`, which saves under this name. It and the label change even when the load
    // below fails, while the grid keeps its earlier rows.
    name_ = name;
    lblAcctCodeStruct_->setText(Q("Account Code Structure: " + name));
    CTableAccountStructure structures;
    structures.SetAdoConnectionRef(AdoConnectionRef());
    structures.SetConfigSettingsRef(ConfigSettingsRef().get());
    long startOffset = 0;
    vb::Variant levels;
    long count = 0;
    const CLockWaitInAll lockWait(AdoConnectionRef());
    if (!structures.GetAccountStructure(name, startOffset, levels, count)) {
        // An empty grid would look like a new structure: OK would then be
        // refused as a name already taken.
        MsgBox("Unable to load account structure: " +
                   lockWait.Unread(structures.LastErrorMessage(), "the account code structure"),
               host::vbCritical);
        return false;
    }
    {
        // Setting the text from code does not trigger the typing handler, so the totals are
        // recalculated explicitly further down.
        txtStartOffset_->setText(
            Q(MAcctLevelRules::OffsetWhileTyping(std::to_string(startOffset))));
        txtStartOffset_->end(false);
        filling_ = true;
        std::vector<QStringList> rows;
        long previous = 0;
        for (long n = 1; n <= count; ++n) {
            // In `levels` the first index picks the field, 1 for full length and 2 for
            // description, and the second the level. Stored full lengths 3, 7 and 12 give lengths
            // 3, 4 and 5, each being the total less the previous one.
            const long total = vb::CLng(levels.Array().At(1, n));
            rows.push_back({QString(), Q(vb::CStr(levels.Array().At(2, n))),
                            QString::number(total - previous), QString::number(total)});
            previous = total;
        }
        grdMain_->SetDataRows(rows);
        filling_ = false;
        // The rows already carry their totals; this pass is what colours them against the start
        // offset.
        RecalcFullLengths();
    }
    RenumberLevels();
    // The snapshot is taken from the filled grid by the same method `onOk` uses, so trimming and
    // skipped rows affect both sides alike. It has to follow the fill, because it reads the Full
    // Length column.
    EditedStructure(readOffset_, readLevels_, readCount_);
    return true;
}

void FAcctStructMaint::RenumberLevels() {
    // The level number is simply the row number, so it must be rewritten after each row is added,
    // inserted or removed: taking out level 2 of 4 turns 3 and 4 into 2 and 3.
    for (int row = 1; row < grdMain_->Rows(); ++row)
        grdMain_->SetTextMatrix(row, ColLevel, QString::number(row));
}

void FAcctStructMaint::RecalcFullLengths() {
    std::vector<std::string> lengths;
    for (int row = 1; row < grdMain_->Rows(); ++row)
        lengths.push_back(grdMain_->TextMatrix(row, ColLength).toStdString());
    // The start offset goes in with the lengths because it decides which totals are over the
    // limit.
    const auto totals = MAcctLevelRules::RunningTotals(lengths, StartOffset());
    for (std::size_t i = 0; i < totals.size(); ++i) {
        // A row without a numeric total keeps its present text and colour. Entry i belongs to grid
        // row i + 1, below the headers.
        if (!totals[i].numeric) continue;
        const int row = static_cast<int>(i) + 1;
        grdMain_->SetTextMatrix(row, ColFullLength, QString::number(totals[i].total));
        grdMain_->SetCellBackColor(row, ColFullLength, totals[i].over ? OverTotal : NormalTotal);
    }
}

void FAcctStructMaint::onAddEntry() {
    const int row = grdMain_->AddRow();
    RenumberLevels();
    // The new row has no length yet, so only its colour is set; totals follow when a length is
    // typed.
    grdMain_->SetCellBackColor(row, ColFullLength, NormalTotal);
    grdMain_->SetCurrentCell(row, ColDescription);
    grdMain_->setFocus();
}

void FAcctStructMaint::onInsertEntry() {
    const int selected = grdMain_->Row();
    // Row 0 is the header, so there must be a level selected to insert at.
    if (selected < 1) return;
    const int row = grdMain_->AddRow({}, selected);
    RenumberLevels();
    // A level without a length shifts nothing, so the other totals can stay until one is entered.
    grdMain_->SetCellBackColor(row, ColFullLength, NormalTotal);
    grdMain_->SetCurrentCell(row, ColDescription);
    grdMain_->setFocus();
}

void FAcctStructMaint::onRemoveEntry() {
    const int selected = grdMain_->Row();
    if (grdMain_->Rows() < 2 || selected < 1) return;
    grdMain_->RemoveRow(selected);
    RenumberLevels();
    // Later totals depended on the removed length: 3, 7 and 12 without the second level become 3
    // and 8.
    RecalcFullLengths();
    // The cursor stays on the same row number, now the following level, or moves up if the last
    // one went: removing row 4 of 4 levels selects row 3. With no level left, no cell is selected.
    if (grdMain_->Rows() > 1)
        grdMain_->SetCurrentCell(std::min(selected, grdMain_->Rows() - 1), ColDescription);
    grdMain_->setFocus();
}

long FAcctStructMaint::StartOffset() const {
    const std::string offsetText = S(txtStartOffset_);
    // Text that is not a number counts as 1, the value the box starts with, so recalculating
    // during typing cannot fail on it.
    return vb::IsNumericText(offsetText) ? vb::CLng(vb::Variant(offsetText)) : 1;
}

void FAcctStructMaint::EditedStructure(long& startOffset, vb::Variant& list, long& count) const {
    startOffset = StartOffset();
    std::vector<std::pair<long, std::string>> levels;
    for (int row = 1; row < grdMain_->Rows(); ++row) {
        const std::string total = grdMain_->TextMatrix(row, ColFullLength).toStdString();
        // Rows without a numeric full length are left out and the rest close up: full lengths 3,
        // blank and 7 give two levels, 3 and 7.
        if (vb::IsNumericText(total))
            levels.emplace_back(vb::CLng(vb::Variant(total)),
                                vb::Trim(grdMain_->TextMatrix(row, ColDescription).toStdString()));
    }
    count = static_cast<long>(levels.size());
    // Same layout as the table delivers, field first and level second, both from 1; the vector
    // counts from 0, hence n - 1 below.
    vb::VariantArray rows({{1, 2}, {1, count}});
    for (long n = 1; n <= count; ++n) {
        // Stores a 32-bit integer whatever the width of `long` on the platform.
        rows.At(1, n) = static_cast<int32_t>(levels[n - 1].first);
        rows.At(2, n) = levels[n - 1].second;
    }
    list = vb::Variant(std::move(rows));
}

void FAcctStructMaint::onOk() {
    long startOffset = 1;
    vb::Variant list;
    long count = 0;
    EditedStructure(startOffset, list, count);
    // A level that ends beyond an account code's 128 characters, counted
    // from the start offset, is refused here, not only shown in red.
    std::vector<long> fullLengths;
    for (long n = 1; n <= count; ++n) fullLengths.push_back(vb::CLng(list.Array().At(1, n)));
    // The check comes before the table is touched; on refusal the window stays open with the edits
    // intact.
    if (const std::string refusal = MAcctLevelRules::FullLengthRefusal(fullLengths, startOffset);
        !refusal.empty()) {
        MsgBox("Unable to update account structure: " + refusal, host::vbCritical);
        return;
    }
    CTableAccountStructure structures;
    structures.SetAdoConnectionRef(AdoConnectionRef());
    structures.SetConfigSettingsRef(ConfigSettingsRef().get());
    // The values as first read travel with the edited ones. A failed update also leaves the window
    // open, so the user can correct and retry.
    if (!structures.UpdateAccountStructureChanges(name_, readOffset_, readLevels_, readCount_,
                                                  startOffset, list, count)) {
        MsgBox("Unable to update account structure: " + structures.LastErrorMessage(),
               host::vbCritical);
        return;
    }
    // Set only after a successful save and before hiding, because the structure list asks
    // `UserCancel` once the window has closed and refreshes on false.
    UserCancel(false);
    hide();
}

void FAcctStructMaint::onCancel() {
    // Nothing is written, and true tells the structure list that it needs no refresh.
    UserCancel(true);
    hide();
}

}  // namespace tavo
