#pragma once

#include <string>
#include <vector>

namespace tavo {

/// One account of a directory domain.
struct DirectoryAccount {
    std::string name;
    std::string description;
    bool disabled = false;
};

/// What the domain user browser reads of a directory service: its domains in
/// enumeration order and the accounts of one domain. Each call returns false
/// with a text saying why when the directory cannot be read.
class IUserDirectory {
  public:
    virtual ~IUserDirectory() = default;
    virtual bool Domains(std::vector<std::string>& domains, std::string& failure) = 0;
    virtual bool Accounts(const std::string& domain, std::vector<DirectoryAccount>& accounts,
                          std::string& failure) = 0;
};

}  // namespace tavo
