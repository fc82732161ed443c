#pragma once

#include <string>

#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionEditorState.h"
#include "processing/CProcessRunState.h"
#include "processing/CProcessTAVO.h"
#include "utilities/forms/CFormWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QBoxLayout;
class QListWidget;
class QRadioButton;

namespace tavo {
class CEditGrid;
}
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace tavo {

/// "Edit Process Definition": one definition's settings on tabs, saved into
/// its control files by OK and Apply and before Process, which runs the
/// definition through the window's one run object while the status bar
/// shows its progress. This build has every tab but the grids of the two
/// engine tabs, whose lines stay in the control files as they are.
class FProcessDefMaint : public CFormWindow, private IProcessRunView {
    // No signals or slots of its own: it connects to functions.
  public:
    explicit FProcessDefMaint(QWidget* parent = nullptr);
    ~FProcessDefMaint() override;

    /// The definitions folder ("/" appended when missing), given to the
    /// control-file object.
    void DefinitionPath(const std::string& path);
    const std::string& DefinitionPath() const { return state_.DefinitionPath(); }
    /// The definition's name, given to the control-file object; the caption
    /// names it.
    void DefinitionName(const std::string& name);
    const std::string& DefinitionName() const { return state_.DefinitionName(); }

    /// Fills every control from the control files; True (load failures are
    /// shown and the window still opens). A definitions folder, or a
    /// definition folder (a link), that is the root of the file system is
    /// refused with its text: False, nothing read or written. So is a
    /// definition whose folder is gone (removed or renamed by another
    /// program): "The definition folder '<folder>' no longer exists: ...".
    bool RefreshDefinition();

    /// The state the widgets show (for the tests).
    const CDefinitionEditorState& State() const { return state_; }

  protected:
    void FormCloseBox() override;

  private:
    /// One result viewer of the "Process Results" tab.
    struct ResultViewer {
        QLabel* description = nullptr;
        QPlainTextEdit* text = nullptr;
        QLabel* lineCount = nullptr;
        QCheckBox* external = nullptr;
        QCheckBox* wordWrap = nullptr;
        QPushButton* clipboard = nullptr;
    };
    /// Builds the "TAVO Account Options" tab.
    QWidget* NewAccountTab();
    /// The Browse and Edit commands of the input files and the proration
    /// table.
    void BrowseInput(QLineEdit* box, const char* title, const char* filter);
    void EditInput(QLineEdit* box);
    void BrowseProrationTable();
    /// The structure list, filled at its first drop-down.
    void FillStructureList();
    void PopulateSearchFields();
    void EditProrationTable();
    /// Builds an account slot grid (label column, `headers` after it) with
    /// its Insert and Remove Entry buttons in `box`.
    CEditGrid* NewSlotGrid(QWidget* parent, QBoxLayout* box, const char* name,
                           const std::vector<const char*>& headers, const char* insertName,
                           const char* removeName, CDefinitionEditorState::GridRows& rows);
    /// Builds the "Shifts" tab.
    QWidget* NewShiftsTab();
    /// Gives the grids their cell checks.
    void SetGridRules();
    /// Builds the "Account Codes" tab.
    QWidget* NewAccountCodesTab();
    void BrowseConversionTable();
    void EditConversionTable();
    /// Builds a bill grid's tab with its Add, Remove and Insert Entry.
    QWidget* NewBillGridTab(bool records);
    /// Builds the "TAVO Bill Options" tab.
    QWidget* NewBillTab();
    /// Builds a viewer's tab; the view buttons are added by the caller.
    QWidget* NewViewerTab(bool bill, ResultViewer& viewer, QLayout*& buttons);
    /// Shows a file of the definition folder in a viewer.
    void ViewResultFile(ResultViewer& viewer, const std::string& name,
                        const std::string& description);
    void ApplyWordWrap(ResultViewer& viewer);
    void CopyToClipboard(ResultViewer& viewer);
    /// The account and then the bill message file.
    void ViewMessageFiles();
    void ShowEventViewer(bool processingOnly);
    /// How the save ended.
    enum class Saved {
        Yes,
        /// Not saved for a value of the window (a grid cell, two file names
        /// alike); the reason was shown, and Apply and Process add "Control
        /// files could not be updated.".
        No,
        /// Not saved, and the one box shown says why and what was not saved:
        /// a run of the definition at work, its folder gone, a define-field
        /// row refused, an output name that leaves the folder, a control
        /// file changed or removed by
        /// another user, a character that cannot be saved, a file that
        /// cannot be written.
        Refused,
    };
    /// Writes the values the administrator changed into the control files,
    /// whole or not at all, holding the definition's lock meanwhile: every
    /// file is checked before any is written. Nothing is written unless it
    /// answers Yes.
    Saved SaveControlFiles();
    /// Turns to the "Files" tab that holds the box of `file` and puts the
    /// focus into it, its text selected.
    void ShowFileBox(MProcessDefinition::WrittenFile file);
    void onOK();
    void onApply();
    void onCancel();
    void onProcess();
    void onBrowseDSN();
    /// Copies the state into the widgets, without their change signals.
    void updateState();
    /// The help topic of the tab shown.
    void UpdateHelpTopic();
    void EnableForRun(bool enabled);

    void StatusText(const std::string& text) override;
    void Repaint() override;

    CDefinitionEditorState state_;
    /// The state as the control files gave it at the last refresh, or as
    /// last saved: what the administrator changed is what differs from it.
    CDefinitionEditorState loaded_;
    /// The control files as read at the last refresh, or as last saved.
    CControlFileProcess process_;
    CControlFileAcct acct_;
    CControlFileBill bill_;
    /// Set by the first refresh, which alone writes a missing file's
    /// defaults.
    bool refreshed_ = false;
    CProcessRunState runState_{*this};
    CProcessTAVO processor_;

    QTabWidget* sstMain_ = nullptr;
    QTabWidget* sstProcess_ = nullptr;
    QLabel* lblProcessDefinitionPath_ = nullptr;
    QLabel* lblProcessDefinitionName_ = nullptr;
    QLineEdit* txtProcessDescription_ = nullptr;
    QCheckBox* chkProcessRunAcct_ = nullptr;
    QCheckBox* chkProcessRunBill_ = nullptr;
    QCheckBox* chkProcessRemoveOutput_ = nullptr;
    QCheckBox* chkProcessArchiveFiles_ = nullptr;
    QCheckBox* chkProcessAutoloadIdentFile_ = nullptr;
    QCheckBox* chkProcessAutoloadSummaryFile_ = nullptr;
    QCheckBox* chkProcessAutoloadDetailFile_ = nullptr;
    QCheckBox* chkProcessAutoloadResourceFile_ = nullptr;
    QCheckBox* chkProcessUseBulkLoadInterface_ = nullptr;
    QCheckBox* chkProcessUseAdminDBInfo_ = nullptr;
    QCheckBox* chkProcessGenerateODBCINF_ = nullptr;
    QGroupBox* fraProcessOptionsDatabase_ = nullptr;
    QLineEdit* txtProcessDSN_ = nullptr;
    QLineEdit* txtProcessDSNUID_ = nullptr;
    QLineEdit* txtProcessDSNPWD_ = nullptr;
    QPushButton* btnProcessBrowseDSN_ = nullptr;
    QTabWidget* sstACCT_ = nullptr;
    QComboBox* cmbAcctProcessType_ = nullptr;
    QComboBox* cmbAcctDateSelection_ = nullptr;
    QDateEdit* dtpAcctStartDate_ = nullptr;
    QDateEdit* dtpAcctEndDate_ = nullptr;
    QGroupBox* fraAcctInputFiles_ = nullptr;
    QGroupBox* fraAcctOutputFiles_ = nullptr;
    QLineEdit* txtAcctInputFile_ = nullptr;
    QLabel* lblAcctDetailFilename_ = nullptr;
    QLineEdit* txtAcctFileDetail_ = nullptr;
    QLineEdit* txtAcctFileIdent_ = nullptr;
    QCheckBox* chkAcctEliminateDuplicateIdentifiers_ = nullptr;
    QLineEdit* txtAcctFileException_ = nullptr;
    QCheckBox* ChkCreateXSRPFile_ = nullptr;
    QLineEdit* txtXSRPFile_ = nullptr;
    QComboBox* cmbAcctTraceFlag_ = nullptr;
    QCheckBox* chkAcctVerifyData_ = nullptr;
    QTabWidget* sstBILL_ = nullptr;
    QComboBox* cmbBillProcessType_ = nullptr;
    QComboBox* cmbBillDefaultCloseDay_ = nullptr;
    QComboBox* cmbBillDateSelection_ = nullptr;
    QDateEdit* dtpBillStartDate_ = nullptr;
    QDateEdit* dtpBillEndDate_ = nullptr;
    QComboBox* cmbBillReportDateSelection_ = nullptr;
    QDateEdit* dtpBillReportStartDate_ = nullptr;
    QDateEdit* dtpBillReportEndDate_ = nullptr;
    QListWidget* lvwBillGeneralOptions_ = nullptr;
    QComboBox* cmbBILLPeriod_ = nullptr;
    QGroupBox* fraBillInputFiles_ = nullptr;
    QGroupBox* fraBillOutputFiles_ = nullptr;
    QLineEdit* txtBillInputFile_ = nullptr;
    QLineEdit* txtBillFileSummary_ = nullptr;
    QLineEdit* txtBillFileDetail_ = nullptr;
    CEditGrid* grdAcctIncludeFields_ = nullptr;
    CEditGrid* grdAcctAccountFields_ = nullptr;
    CEditGrid* grdAcctDefineFields_ = nullptr;
    CEditGrid* grdAcctMoveFields_ = nullptr;
    CEditGrid* grdAcctShifts_ = nullptr;
    QCheckBox* chkAcctUppercaseAccountFields_ = nullptr;
    QCheckBox* chkAcctCodeConversion_ = nullptr;
    QCheckBox* chkAcctExceptionProcessing_ = nullptr;
    QLineEdit* txtAcctConversionTable_ = nullptr;
    CEditGrid* grdBillIEFields_ = nullptr;
    CEditGrid* grdBillIERecords_ = nullptr;
    int filledGeneration_ = -1;
    QRadioButton* optBillProrationType_[3] = {};
    QLineEdit* txtBillProrationMatchLength_ = nullptr;
    QLineEdit* txtBillProrationTable_ = nullptr;
    QCheckBox* chkBillProrationPrintReport_ = nullptr;
    QPushButton* btnBillBrowseProrationTable_ = nullptr;
    QPushButton* btnBillEditProrationTable_ = nullptr;
    QLabel* lblBillProrationMatchLength_ = nullptr;
    QLabel* lblBillProrationTable_ = nullptr;
    QCheckBox* chkBillEnableClientSearch_ = nullptr;
    QCheckBox* chkBillAddNewClients_ = nullptr;
    QLineEdit* txtBillClientSearchOffset_ = nullptr;
    QLineEdit* txtBillClientSearchLength_[9] = {};
    QComboBox* cmbBillTraceFlag_ = nullptr;
    QComboBox* cmbBillAcctStruct_ = nullptr;
    QLabel* lblAcctEngineVersion_ = nullptr;
    QLabel* lblAcctEnginePath_ = nullptr;
    QLabel* lblAcctResr1Version_ = nullptr;
    QLabel* lblBillEngineVersion_ = nullptr;
    QLabel* lblBillEnginePath_ = nullptr;
    QLabel* lblSortEngineVersion_ = nullptr;
    QLabel* lblSortEnginePath_ = nullptr;
    QTabWidget* sstResults_ = nullptr;
    ResultViewer acctViewer_;
    ResultViewer billViewer_;
    QPushButton* btnResultsAcctViewException_ = nullptr;
    QPushButton* btnResultsAcctViewXSRPlus_ = nullptr;
    QPushButton* btnResultsBillViewProrationReport_ = nullptr;
    QPushButton* btnResultsWindowsEventViewer_ = nullptr;
    std::string eventViewerCommand_;
    QPushButton* btnProcess_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnApply_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
};

}  // namespace tavo
