#pragma once

#include <functional>
#include <string>

#include "shell/CStartupStep.h"

namespace tavo {

/// The last start-up step: on an Oracle database, checks that the Oracle
/// client's automation server is registered ("OracleInProcServer.XOraSession")
/// and that the configured object prefix (without one trailing ".") is the
/// connection's current schema, compared exactly. Any other database: True,
/// and nothing is looked at.
class CStartupOracleCheck : public CStartupStep {
  public:
    static constexpr const char* NotAvailableText =
        "The required objects for Oracle are not available";

    CStartupOracleCheck() : CStartupStep("Checking Oracle environment", /*usesConnection=*/true) {}

    /// The check itself: False with the reason in `error` when the client is
    /// not registered (then `currentSchema` is not asked) or the schemas differ.
    static bool CheckSession(const std::string& objectPrefix,
                             const std::function<std::string()>& currentSchema, std::string& error);

  protected:
    bool Run() override;
};

}  // namespace tavo
