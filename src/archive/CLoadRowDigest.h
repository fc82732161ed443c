#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo {

/// A digest of a set of rows that does not depend on their order: the number
/// of rows and the sum and the exclusive or of a 64-bit hash of each row,
/// taken over every field's text and whether it is NULL. Two sets of rows
/// with the same digest are the same rows, each as often, but for a chance
/// of about one in 2^64. The rows of a load are digested as they come from
/// the database and as they are read back from its archive, both through the
/// format file the archive holds, so equal rows give equal field texts.
class CLoadRowDigest {
  public:
    using FieldText = std::optional<std::string>;

    /// Adds one row (one text per field, std::nullopt for NULL).
    void Add(const std::vector<FieldText>& row);
    long Rows() const { return rows_; }
    bool operator==(const CLoadRowDigest& other) const = default;

  private:
    long rows_ = 0;
    std::uint64_t sum_ = 0;
    std::uint64_t xor_ = 0;
};

}  // namespace tavo
