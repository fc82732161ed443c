#pragma once

#include "inputsources/forms/FScheduledTaskEdit.h"
#include "utilities/forms/CFormWrapper.h"
#include "win/TaskScheduler.h"

namespace tavo {

/// Wrapper of "Scheduled Task - <name>", and the task editor of the cron
/// task scheduler: EditScheduledTask shows the task modally over Owner.
class CFScheduledTaskEdit : public CFormWrapper<FScheduledTaskEdit>, public win::ITaskEditor {
  public:
    using CFormWrapper::UserCancel;

    /// The window the editor is shown over (none at creation).
    void Owner(QWidget* owner) { owner_ = owner; }

    bool EditScheduledTask(win::ScheduledTask& task) override {
        FScheduledTaskEdit* form = Loaded();
        if (form == nullptr) return false;
        form->SetTask(task);
        ShowForm(1, owner_);
        if (UserCancel()) return false;
        task = form->Task();
        return true;
    }

  private:
    QWidget* owner_ = nullptr;
};

}  // namespace tavo
