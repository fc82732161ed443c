/*
 * Forwards filling and reading the list to the loaded window, answering false or no names without
 * one.
 */
#include "CFTestList.h"

namespace tavo::test {

bool CFTestList::RefreshList(const std::vector<FTestList::Row>& rows) {
    auto* form = Loaded();
    return form != nullptr && form->RefreshList(rows);
}

std::vector<std::string> CFTestList::Names() {
    auto* form = Loaded();
    return form != nullptr ? form->Names() : std::vector<std::string>();
}

}  // namespace tavo::test
