#pragma once

#include <functional>
#include <memory>
#include <string>

#include "users/IUserDirectory.h"
#include "users/forms/CDomainBrowserState.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FUserBrowseForDomainInfo;
}

namespace tavo {

class CKeyedList;

/// "Select Domain Name and User ID": the domains of the user directory and
/// the accounts of the chosen one, each with a search box; OK returns the
/// selected domain and account, Cancel the values the caller let.
class FUserBrowseForDomainInfo : public CFormWindow {
    Q_OBJECT
  public:
    explicit FUserBrowseForDomainInfo(QWidget* parent = nullptr);
    ~FUserBrowseForDomainInfo() override;

    /// The directory every new browser (and the user editor) reads: this
    /// machine's accounts unless a test lends another. Returns the one before.
    using DirectoryMaker = std::function<std::shared_ptr<IUserDirectory>()>;
    static DirectoryMaker DefaultDirectory(DirectoryMaker maker);
    static std::shared_ptr<IUserDirectory> NewDirectory();

    void DomainName(const std::string& name) { state_.LetDomainName(name); }
    std::string DomainName() const { return state_.DomainName(); }
    void DomainUser(const std::string& user) { state_.LetDomainUser(user); }
    std::string DomainUser() const { return state_.DomainUser(); }

    /// True when a domain of the directory lists at least one account; every
    /// failure reads as False.
    bool DomainsExist();

  protected:
    void FormLoad() override;
    void FormCloseBox() override;

  private:
    void LoadDomains();
    void LoadAccounts();
    bool FindRow(CKeyedList& list, const std::string& text);
    void onDomainClicked();
    void onUserClicked();
    void onOk();
    void onCancel();

    std::unique_ptr<Ui::FUserBrowseForDomainInfo> ui;
    std::shared_ptr<IUserDirectory> directory_;
    CDomainBrowserState state_;
};

}  // namespace tavo
