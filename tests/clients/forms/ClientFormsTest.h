#pragma once

#include <string>
#include <vector>

#include "clients/CTableClient.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo::test {

/// Makes exactly these rows of the list selected.
inline void SelectRows(CKeyedList& list, const std::vector<int>& rows) {
    list.clearSelection();
    for (int row : rows)
        list.selectionModel()->select(list.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

/// A contact with only its name.
inline CTableClient::Contact Named(const std::string& name) {
    CTableClient::Contact contact;
    contact.ContactName = name;
    return contact;
}

}  // namespace tavo::test
