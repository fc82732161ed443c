/*
 * Switches a load window's controls between idle and loading, paints progress and status, and
 * serves its view menu and file-name box. LoadControls only borrows pointers to widgets the window
 * owns and dereferences them unchecked, so a window must set the ones a method uses before calling
 * it. A load typically goes through SetLoading and ResetProgress, then ShowPercent and ShowStatus
 * as it runs, then SetLoading again.
 */
#include "feeds/forms/MFeedLoadWindow.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "utilities/forms/CDlgFileOpenSave.h"
#include "utilities/forms/CFormWindow.h"
#include "utilities/forms/MFormMenus.h"
#include "utilities/forms/MShellExecute.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo::MFeedLoadWindow {

namespace {

/// True for an existing regular file that nobody may execute.
bool IsViewableFile(const std::string& name) {
    // stat follows symbolic links, so a link is judged by its target. Mode 0644 passes, while 0744
    // fails because a single execute bit, here the owner's, is enough to refuse the file.
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
}

}  // namespace

// The status text is cleared in both directions, so a closing message must be shown after the
// switch back to idle or it is lost.
void LoadControls::SetLoading(bool Loading, const char* IdleClose) const {
    progressFrame->setVisible(Loading);
    fileFrame->setVisible(!Loading);
    typeFrame->setEnabled(!Loading);
    fileFrame->setEnabled(!Loading);
    load->setEnabled(!Loading);
    close->setText(Loading ? "&Cancel" : IdleClose);
    status->clearMessage();
}

void LoadControls::ResetProgress() const {
    bar->setRange(0, 100);
    bar->setValue(0);
    percent->setText("");
}

// QProgressBar ignores a value outside its range, so the bar follows only 0 to 100, while the
// label prints whatever number it is given.
void LoadControls::ShowPercent(long Percent) const {
    bar->setValue(static_cast<int>(Percent));
    percent->setText(QString::number(Percent) + "%");
    // Paints at once instead of waiting for the event loop, which a load running in the window's
    // own thread may not reach for a while.
    percent->repaint();
}

void LoadControls::ShowStatus(const std::string& Msg) const {
    status->showMessage(QString::fromStdString(Msg));
    status->repaint();
}

// The window must already have its layout, since the menu bar is attached to it. The bar is a
// child of the window, which deletes it.
void AddViewMenu(CFormWindow& Window, const char* ResetCaption) {
    auto* menuBar = new QMenuBar(&Window);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    MFormMenus::AddResetFormPosition(*view, Window, "mnuViewResetPosition", ResetCaption);
    Window.layout()->setMenuBar(menuBar);
}

void SelectFile(CFormWindow& Window, QLineEdit& Box, const std::string& Title,
                const std::string& Filter) {
    const std::string current = Box.text().toStdString();
    CDlgFileOpenSave dialog;
    dialog.AllowMultiSelect(false);
    dialog.FileName(vb::Variant(current));
    // The error_code overloads keep an unreadable path or a vanished current folder from throwing;
    // current_path then gives an empty path.
    std::error_code ec;
    const std::string trimmed = vb::Trim(current);
    dialog.InitDir(!trimmed.empty() && std::filesystem::is_regular_file(trimmed, ec)
                       ? trimmed
                       : std::filesystem::current_path(ec).string());
    dialog.hwndOwner(&Window);
    dialog.Title(Title);
    dialog.Flags(6156);
    dialog.Filter(Filter);
    dialog.ShowOpen();
    // An empty result leaves the box's text as it was.
    if (!dialog.FileName().empty()) Box.setText(QString::fromStdString(dialog.FileName()));
    Box.setFocus();
}

// Blanks around the name are dropped first. An empty box, a missing file, a folder or an
// executable file ends here silently, before the shell sees the name.
void ViewFile(const QLineEdit& Box) {
    const std::string name = vb::Trim(Box.text().toStdString());
    if (name.empty() || !IsViewableFile(name)) return;
    MShellExecute::ShellOpen(name);
}

}  // namespace tavo::MFeedLoadWindow
