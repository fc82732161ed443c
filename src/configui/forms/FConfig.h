#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTimer;

#include "configui/CConfigDialogPages.h"
#include "platform/CConfigSettings.h"
#include "utilities/forms/CFormWindow.h"
#include "utilities/forms/MNumberBoxes.h"

class QCheckBox;
class QLineEdit;

namespace Ui {
class FConfig;
}

namespace tavo {

class COptionListController;

/// "Configuration": the shared settings page by page ("Organization",
/// "Processing", "Reporting", "Database", "Web", "Auditing", "Archiving") and
/// the global named options ("Option List"). A page is written back when the
/// user leaves it while the window is visible, every page when "Option List"
/// is entered and on OK, and what that changed is saved at once; the page
/// entered is refilled. A save that fails says "Unable to save configuration
/// settings: " and the reason; OK then keeps the dialog open with the fields
/// as typed, and a later OK stores them. The window has no close box and
/// its Cancel button is not shown: it is left through OK, or through Escape,
/// which presses Cancel (nothing written).
/// A page writes only the settings whose fields its user changed, so a
/// setting another administrator changed meanwhile keeps his value, and no
/// field left alone is ever written. What is stored is decided on the
/// settings read again: while they cannot be read (or the window was opened
/// over defaults), nothing is stored; once they can, the window first shows
/// them, with the changes typed, and says so, and a later OK stores those
/// changes. "Reset To Defaults" keeps the id counters; a reset that cannot be
/// stored says that it is kept for the next OK that can store it. Entering
/// "Option List" reads the settings once; when they cannot be read, its
/// list is not read either: until a later entry reads it, the page says so
/// and why, and its Add, Edit and Remove are off. F1 opens the topic of the page shown. The
/// placement is remembered as "Configuration".
class FConfig : public CFormWindow {
    Q_OBJECT
  public:
    explicit FConfig(QWidget* parent = nullptr);
    ~FConfig() override;

    // The page routines: Refresh fills a page from the settings, Update writes it back.
    void RefreshAuditingSettings();
    void UpdateAuditingSettings();
    void RefreshArchiveSettings();
    void UpdateArchiveSettings();
    void RefreshDatabaseSettings();
    void UpdateDatabaseSettings();
    void RefreshOrganizationSettings();
    void UpdateOrganizationSettings();
    void RefreshProcessingSettings();
    void UpdateProcessingSettings();
    void RefreshReportingSettings();
    void UpdateReportingSettings();
    void RefreshWebSettings();
    void UpdateWebSettings();

    /// Fills every settings page; False (with its box) without a settings
    /// object; without a connection its box, then True. Before the dialog is
    /// shown, settings that could not be read give the box "Unable to read
    /// configuration settings: " with the reason, and that the pages show
    /// the defaults.
    bool RefreshConfigInfo();
    /// The report name with ".rpt" unless it is empty or has a report extension.
    std::string AddReportFileExtension(std::string& ReportName);

    /// The help topic of the page shown.
    static const char* PageHelpTopic(int page);

    bool PreviewKeyRelease(QKeyEvent& e) override;

  protected:
    void FormLoad() override;
    /// No close box: the window is left through OK.
    void FormCloseBox() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// While the dialog is shown, a change that its OK, a page it leaves or
    /// its reset could not store waits for its next OK; leaving the dialog
    /// without storing it (Escape) drops it.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    enum Page {
        Organization,
        Processing,
        Reporting,
        Database,
        Web,
        Auditing,
        Archiving,
        FutureUse1,
        FutureUse2,
        FutureUse3,
        OptionList
    };

    void RefreshAllSettings();
    void UpdateAllSettings();
    // Each page's fields as the page values hold them.
    void ReadProcessing(CConfigDialogPages::Processing& v) const;
    void ReadReporting(CConfigDialogPages::Reporting& v) const;
    void ReadDatabase(CConfigDialogPages::Database& v) const;
    void ReadWeb(CConfigDialogPages::Web& v) const;
    void ReadAuditing(CConfigDialogPages::Auditing& v) const;
    void ReadArchiving(CConfigDialogPages::Archiving& v) const;
    bool RefreshConfigOptionList(const std::string& SelectName);
    static void SetCheckBoxValue(QCheckBox& CheckBox, bool Value);
    /// Save, with the box "Unable to save configuration settings: ..." when
    /// it fails, followed by `kept` (what becomes of the change) when given.
    bool SaveSettings(const char* kept = nullptr);
    /// Reads the settings again; then runs `update` (page routines) with the
    /// settings' saves held back, and saves what it changed, or what is
    /// still unsaved, at once (one wait for another program's lock); with
    /// `saveAlways` also when nothing is. False after the box of
    /// SaveSettings. Settings that cannot be read are not written (the box
    /// of SaveSettings says why); while the pages show values that were not
    /// read, settings that can be read again are shown (ShowStoredAgain)
    /// and nothing is written: False.
    bool StoreSettings(const std::function<void()>& update, bool saveAlways);
    /// Fills every page from the settings read again, the changes typed
    /// kept (marked in the settings, not saved), and says so.
    void ShowStoredAgain();
    /// Before a page is filled when "Option List" is left: the settings read
    /// again (and shown again, when the pages show values not read); when
    /// they cannot be read, the pages keep what they show, and a box says
    /// why (while they were not read before either, the box of a save they
    /// kept from being made, as any other page change gives then).
    void ReadBeforeShowing();
    /// The box of settings that could not be read: why (another program's
    /// lock in the product's sentence), what the pages show (`shown`), and
    /// that nothing is saved before the stored ones are.
    void SayUnread(const char* shown);

    void onPageChanged(int page);
    void onOk();
    void onResetToDefaults();
    void onCloseDateOption();
    void onCustomSite();
    void onCompressionChosen(int row);
    /// The check of the close day when the focus has left it.
    void CheckDayOfMonth();
    /// False, with the day's box and the field shown and focused, when the
    /// close day is no day of the month while "Use Day Of Month" is chosen.
    bool CheckCloseDay();
    /// Brings the page (and inner page) that holds the field forward as it
    /// is, without storing or refilling anything, and focuses the field.
    void ShowField(QWidget& field);
    /// The number fields that storing the page reads (those shown and
    /// enabled); an empty one stands for the page's value for empty.
    std::vector<MNumberBoxes::Field> NumberFields(int page) const;
    /// False, with the message naming it and its page brought forward, when a
    /// field that storing the page reads holds a value it cannot store: a
    /// number field a text that is no whole number, the close day no day of
    /// the month while "Use Day Of Month" is chosen.
    bool CheckPage(int page);
    void BrowseFolder(QLineEdit& field, const char* title, bool startAtField);
    void BrowseFile(QLineEdit& field, const char* title, const char* filter, bool nameOnly);

    std::unique_ptr<Ui::FConfig> ui;
    COptionListController* options_ = nullptr;
    /// Runs CheckDayOfMonth once the focus change that left the day field is over.
    QTimer* dayCheck_ = nullptr;
    int page_ = Organization;
    /// Each page as its fields showed it at its refill or its last write.
    CConfigDialogPages::Organization shownOrganization_;
    CConfigDialogPages::Processing shownProcessing_;
    CConfigDialogPages::Reporting shownReporting_;
    CConfigDialogPages::Database shownDatabase_;
    CConfigDialogPages::Web shownWeb_;
    CConfigDialogPages::Auditing shownAuditing_;
    CConfigDialogPages::Archiving shownArchiving_;
    /// The settings the dialog keeps its unsaved changes in while shown,
    /// and the hold that keeps them (ended before the settings are let go).
    std::shared_ptr<CConfigSettings> retrySettings_;
    std::optional<CConfigSettings::RetryHold> retry_;
    /// Whether the fields show values that were not read from the database:
    /// the defaults the dialog opened over, or values from before a read
    /// that failed since. Nothing is stored until the stored settings have
    /// been read and shown again.
    bool unread_ = false;
};

}  // namespace tavo
