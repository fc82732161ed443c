/*
 * Holds the one dialog service of the process in a function-local static, made on first use;
 * setting null puts a fresh Qt service there, so dereferencing stays valid.
 */
#include "utilities/forms/ICommonDialogs.h"

#include "utilities/forms/CQtCommonDialogs.h"

namespace tavo {
namespace {

std::shared_ptr<ICommonDialogs>& Current() {
    static std::shared_ptr<ICommonDialogs> current = std::make_shared<CQtCommonDialogs>();
    return current;
}

}  // namespace

void SetCommonDialogs(std::shared_ptr<ICommonDialogs> dialogs) {
    Current() = dialogs ? std::move(dialogs) : std::make_shared<CQtCommonDialogs>();
}

ICommonDialogs& CommonDialogsService() {
    return *Current();
}

}  // namespace tavo
