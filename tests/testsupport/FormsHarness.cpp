#include "testsupport/FormsHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "utilities/forms/CFormWindow.h"
#include "utilities/forms/MFormHelper.h"

#ifndef TAVO_BINARY_DIR
#error "TAVO_BINARY_DIR must name the build folder"
#endif

namespace tavo::test {

void InstallUnexpectedWindowGuard() {
    MFormHelper::SetShowHook([](CFormWindow& window) {
        ADD_FAILURE() << "the window '" << window.objectName().toStdString()
                      << "' was shown, but no window was expected (no WindowScript)";
        window.hide();
    });
}

WindowScript::WindowScript() {
    MFormHelper::SetShowHook([this](CFormWindow& window) { OnShown(window); });
}

WindowScript::~WindowScript() {
    InstallUnexpectedWindowGuard();
    for (const Entry& entry : entries_)
        ADD_FAILURE() << "the window '" << entry.name << "' was expected but never shown";
}

WindowScript& WindowScript::When(const std::string& windowName, Action action) {
    entries_.push_back({windowName, std::move(action)});
    return *this;
}

WindowScript& WindowScript::AnswerInputBox(const std::string& value) {
    return When("FInputBox", [value](QWidget& box) {
        if (auto* text = Find<QLineEdit>(&box, "txtValue"))
            text->setText(QString::fromStdString(value));
        if (auto* ok = Find<QPushButton>(&box, "btnOk")) ok->click();
    });
}

WindowScript& WindowScript::CancelInputBox() {
    return When("FInputBox", [](QWidget& box) {
        if (auto* cancel = Find<QPushButton>(&box, "btnCancel")) cancel->click();
    });
}

void WindowScript::OnShown(QWidget& window) {
    const std::string name = window.objectName().toStdString();
    shown_.push_back(name);
    if (entries_.empty() || entries_.front().name != name) {
        ADD_FAILURE() << "the window '" << name << "' was shown, but "
                      << (entries_.empty() ? std::string("no window was expected")
                                           : "'" + entries_.front().name + "' was expected");
        window.hide();
        return;
    }
    Action action = std::move(entries_.front().action);
    entries_.pop_front();
    // Answer the window as a person would: once it is the active window.
    if (window.isVisible() && !window.isActiveWindow()) {
        window.activateWindow();
        QCoreApplication::processEvents();
    }
    action(window);
}

ModalAnswer::ModalAnswer(std::function<void(QWidget& modal)> action) : timer_(new QTimer) {
    timer_->setInterval(0);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        timer_->stop();
        answered_ = true;
        action(*modal);
    });
    timer_->start();
}

ModalAnswer::~ModalAnswer() {
    delete timer_;
}

FileDialogAnswer ScriptedCommonDialogs::AskFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return {};
    FileDialogAnswer answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

FolderDialogAnswer ScriptedCommonDialogs::AskFolder(const FolderDialogRequest& request) {
    folderRequests.push_back(request);
    if (folderAnswers.empty()) return {};
    FolderDialogAnswer answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

void ScriptedCommonDialogs::ChooseFile(const std::string& path, int filterIndex) {
    FileDialogAnswer answer;
    answer.accepted = true;
    answer.files.push_back(path);
    answer.filterIndex = filterIndex;
    fileAnswers.push_back(answer);
}

void ScriptedCommonDialogs::CancelFile(long error) {
    FileDialogAnswer answer;
    answer.error = error;
    fileAnswers.push_back(answer);
}

void ScriptedCommonDialogs::ChooseFolder(const std::string& path) {
    folderAnswers.push_back({true, path});
}

ScopedCommonDialogs::ScopedCommonDialogs() : dialogs(std::make_shared<ScriptedCommonDialogs>()) {
    SetCommonDialogs(dialogs);
}

ScopedCommonDialogs::~ScopedCommonDialogs() {
    SetCommonDialogs(nullptr);
}

std::filesystem::path ScreenshotDir() {
    return std::filesystem::path(TAVO_BINARY_DIR) / "screenshots";
}

std::filesystem::path SaveScreenshot(const std::vector<QWidget*>& windows,
                                     const std::string& name) {
    QRect area;
    for (const QWidget* window : windows) area = area.united(window->frameGeometry());
    if (area.isEmpty()) return {};
    QPixmap picture(area.size());
    picture.fill(Qt::darkGray);
    {
        QPainter painter(&picture);
        for (QWidget* window : windows)
            painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    }
    std::error_code ec;
    std::filesystem::create_directories(ScreenshotDir(), ec);
    const std::filesystem::path file = ScreenshotDir() / (name + ".png");
    if (!picture.save(QString::fromStdString(file.string()), "PNG")) return {};
    return file;
}

}  // namespace tavo::test
