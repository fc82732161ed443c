/*
 * Declares the session that lets code written against IProviderSession run on scripted replies.
 * Operations it does not override keep the interface's defaults: ExecuteStreaming ends up in
 * Execute and BeginTransaction in SetAutoCommit(false), so they are recorded as those calls. Lost
 * stays false, and SliceLockWaits reports that it has no such setting.
 */
#pragma once

#include <memory>

#include "FakeProvider.h"
#include "IProvider.h"

namespace tavo::ado {

/// A session of FakeProvider: records each call with the provider and answers
/// with its scripted replies. Private to the layer.
class FakeSession : public IProviderSession {
  public:
    explicit FakeSession(std::shared_ptr<FakeProvider> provider) : provider_(std::move(provider)) {}

    std::unique_ptr<IProviderCursor> Execute(const std::string& sql,
                                             const std::vector<Parameter>& params,
                                             long timeoutSeconds, long& rowsAffected,
                                             Errors& errors) override;
    std::unique_ptr<IProviderStatement> Prepare(const std::string& sql,
                                                const std::vector<Parameter>& params,
                                                Errors& errors) override;
    // Has no effect: a call in progress on another thread still runs to its reply.
    void Cancel() override {}
    void SetAutoCommit(bool autoCommit, Errors& errors) override;
    void EndTransaction(bool commit, long timeoutSeconds, Errors& errors) override;
    void ReadProperties(Properties& properties) override;
    std::unique_ptr<IProviderCursor> CatalogQuery(CatalogFunction function,
                                                  const std::vector<CatalogArgument>& args,
                                                  Errors& errors) override;
    std::string CurrentCatalog() override;
    std::unique_ptr<IProviderCursor> ExecuteProcedure(const std::string& callText,
                                                      std::vector<Parameter>& params,
                                                      long timeoutSeconds, Errors& errors) override;

    /// Adds the reply's records to `errors` and throws when it fails.
    static void Report(const FakeResult& reply, const std::string& what, Errors& errors);

  private:
    // Shared with the statements that Prepare returns. Its mutex must be held while its properties
    // are read, as CurrentCatalog and ReadProperties do.
    std::shared_ptr<FakeProvider> provider_;
};

}  // namespace tavo::ado
