#include "tools/forms/FDBTableViewer.h"

#include <charconv>
#include <optional>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "tools/CRowPager.h"
#include "tools/forms/CRowPagerModel.h"
#include "ui_FDBTableViewer.h"
#include "vb/Information.h"
#include "vb/Variant.h"

namespace tavo {

namespace {
/// More rows than this in a table need the user's consent.
constexpr long kQuestionAbove = 1000;
/// The rows whose values the columns are fitted to.
constexpr int kFitRows = 100;

std::string CountText(long count) {
    if (count < 0) return "Record count not reported.";
    if (count == 0) return "No records.";
    if (count == 1) return "1 record.";
    return std::to_string(count) + " records.";
}

/// The count that `reading` gives on `connection`: its first value when it is
/// a whole number up to 2^31 - 1, else -1 (not reported). False with the
/// reason in `error` when the reading fails.
bool CountOf(const std::shared_ptr<ado::Connection>& connection, CRowPager::Reading reading,
             long& count, std::string& error) {
    count = -1;
    std::string text;
    bool null = true;
    if (reading.page) {
        CRowPager::Options options;
        options.blockRows = 1;
        CRowPager pager(options);
        if (!pager.Open(connection, std::move(reading))) {
            error = pager.LastError();
            return false;
        }
        const CRowPager::Cell cell = pager.Value(0, 0);
        text = cell.text;
        null = cell.null;
    } else {
        // A plain statement is read whole, not through a streaming server
        // cursor, which the server would never plan in parallel.
        try {
            auto rs = connection->Execute(reading.statement);
            if (rs && !rs->Eof() && rs->Fields().Count() > 0) {
                const vb::Variant& value = rs->Fields(0L).Value();
                null = value.IsNull();
                if (!null) text = vb::CStr(value);
            }
        } catch (const ado::ComError& e) {
            error = MAdoHelper::BuildErrorMessage(&e, &connection->Errors());
            return false;
        }
    }
    long value = -1;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (!null && ec == std::errc() && at == end && value >= 0 && value <= 2147483647L)
        count = value;
    return true;
}
}  // namespace

FDBTableViewer::FDBTableViewer(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FDBTableViewer>()) {
    ui->setupUi(this);
    HelpTopic("tavo_admin");
    model_ = new CRowPagerModel(this);
    ui->fgTableContents->setModel(model_);
    ui->fgTableContents->verticalHeader()->setDefaultSectionSize(
        ui->fgTableContents->fontMetrics().height() + 4);
    ui->fgTableContents->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns are fitted to the rows a screen or two shows, not to a
    // thousand rows of text laid out one by one.
    ui->fgTableContents->horizontalHeader()->setResizeContentsPrecision(kFitRows);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    connect(model_, &CRowPagerModel::PagerMoved, this, &FDBTableViewer::ShowCount);
    connect(model_, &CRowPagerModel::ReadFailed, this,
            [](const QString& reason) { host::MsgBox(reason.toStdString(), host::vbCritical); });
}

FDBTableViewer::~FDBTableViewer() {
    ReleaseRows();
}

void FDBTableViewer::FormLoad() {
    ui->lblChangeIndicator->setText(QString());
}

void FDBTableViewer::FormUnload() {
    ReleaseRows();
}

void FDBTableViewer::ReleaseRows() {
    if (model_) model_->SetPager(nullptr, -1);
    pager_.reset();
    // Closing rolls back the viewer's own read-only transaction.
    if (connection_) connection_->Close();
    connection_.reset();
}

void FDBTableViewer::TableConnectionString(std::string connectionString) {
    connectionString_ = std::move(connectionString);
}

void FDBTableViewer::Editable(bool editable) {
    ui->lblChangeIndicator->setText(editable ? QStringLiteral("Edit Mode") : QString());
}

void FDBTableViewer::TableName(std::string text) {
    source_.Text(std::move(text));
    ui->fraMain->setTitle(QString::fromStdString(source_.Caption()));
}

void FDBTableViewer::Status(const std::string& text) {
    ui->StatusBar1->showMessage(QString::fromStdString(text));
    host::Yield();
}

void FDBTableViewer::EndBusy() {
    Status("");
    unsetCursor();
    QApplication::restoreOverrideCursor();
    host::Yield();
}

void FDBTableViewer::ShowCount() {
    long shown = count_;
    if (pager_ && pager_->IsOpen() && pager_->AtEnd()) shown = pager_->RowsRead();
    ui->lblRecordCount->setText(QString::fromStdString(CountText(shown)));
}

bool FDBTableViewer::TableRefresh() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaint();
    host::Yield();
    ReleaseRows();
    Status("Opening database connection...");
    std::string refusal;
    if (!source_.Check(refusal)) {
        EndBusy();
        host::MsgBox(refusal, host::vbCritical);
        return false;
    }
    auto connection = std::make_shared<ado::Connection>();
    long count = 0;
    auto pager = std::make_unique<CRowPager>();
    try {
        connection->Open(connectionString_);
        connection->CommandTimeout(0);
        Status("Querying database...");
        std::shared_ptr<IDBInfo> dialect;
        MAdoHelper::GetDBInfoFromADOConnection(connection, dialect, /*ShowWarning=*/false);
        const bool readOnly = dialect->DBType() == EDBType_PostgreSQL;
        if (readOnly) {
            // Nothing the viewer runs may write: a function called by the
            // query fails here, and the transaction is rolled back at unload.
            connection->BeginTrans();
            connection->Execute("SET TRANSACTION READ ONLY");
        }
        std::string error;
        if (source_.IsQuery()) {
            // A query whose count cannot be had is shown without one; a
            // savepoint keeps the read-only transaction usable after it.
            std::optional<ado::Transaction> attempt;
            if (readOnly) attempt.emplace(*connection);
            if (CountOf(connection, source_.CountReading(*dialect), count, error) && attempt)
                attempt->commit();
        } else {
            if (!CountOf(connection, source_.CountReading(*dialect), count, error)) {
                EndBusy();
                host::MsgBox(error, host::vbCritical);
                return false;
            }
            if (count > kQuestionAbove) {
                QApplication::restoreOverrideCursor();
                const auto answer = host::MsgBox(
                    "There are " + std::to_string(count) +
                        " records in this table.\n\nLoading the table may take some time. Do "
                        "you still want to view the table?",
                    host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
                if (answer != host::vbYes) {
                    EndBusy();
                    return false;
                }
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
        }
        if (!pager->Open(connection, source_.RowReading(dialect))) {
            EndBusy();
            host::MsgBox(pager->LastError(), host::vbCritical);
            return false;
        }
    } catch (const ado::ComError& e) {
        EndBusy();
        host::MsgBox(MAdoHelper::BuildErrorMessage(&e, &connection->Errors()), host::vbCritical);
        return false;
    }
    Status("Setting grid source...");
    connection_ = std::move(connection);
    pager_ = std::move(pager);
    count_ = count;
    model_->SetPager(pager_.get(), count_);
    for (int c = 1; c < model_->columnCount(); ++c) ui->fgTableContents->resizeColumnToContents(c);
    ShowCount();
    EndBusy();
    return true;
}

}  // namespace tavo
