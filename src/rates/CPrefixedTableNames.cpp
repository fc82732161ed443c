/*
 * Keeps a list of object names whose length and order are fixed at construction while their prefix
 * can change.
 */
#include "rates/CPrefixedTableNames.h"

#include <utility>

namespace tavo {

// names_ copies base_, which is declared first and therefore already filled.
CPrefixedTableNames::CPrefixedTableNames(std::vector<std::string> BaseNames)
    : base_(std::move(BaseNames)), names_(base_) {}

void CPrefixedTableNames::ApplyPrefix(const std::string& Prefix) {
    for (std::size_t i = 0; i < base_.size(); ++i) names_[i] = Prefix + base_[i];
}

}  // namespace tavo
