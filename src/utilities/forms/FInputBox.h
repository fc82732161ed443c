#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FInputBox;
}

namespace tavo {

/// The one-line question dialog ("Input Box"): a prompt, a text box, OK and
/// Cancel. OK and Enter hide it with UserCancel false; Cancel and the close box
/// hide it with UserCancel true; Escape does nothing. Under the help topic
/// "groups_add" typed quotes are refused. The text is selected whole when the
/// box opens, not when the focus comes back to it later.
class FInputBox : public CFormWindow {
    Q_OBJECT
  public:
    explicit FInputBox(QWidget* parent = nullptr);
    ~FInputBox() override;

    /// Taken only when greater than 0; 255 until then.
    void MaxValueLength(long length);
    void Prompt(const std::string& prompt);
    void Title(const std::string& title);
    std::string Value() const;
    /// Puts the text in the box with the caret after its end.
    void Value(const std::string& value);
    /// Makes the box take a whole number: letters are kept out, and OK with a
    /// text that is no whole number shows "<caption> must be a whole number."
    /// and keeps the box open. An empty box is left as before.
    void WholeNumber(const std::string& caption);

  protected:
    void FormActivate() override;
    void FormCloseBox() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void onOk();
    void onCancel();
    bool RefuseQuote(const QString& typed);

    std::unique_ptr<Ui::FInputBox> ui;
    std::string numberCaption_;
    /// Set when the box opens; the next focus on the text selects it all.
    bool selectOnFocus_ = false;
};

}  // namespace tavo
