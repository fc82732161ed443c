#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rates/CRateDataAccess.h"
#include "vb/Variant.h"

namespace tavo {

/// The rate identifier table (`TAVORateIdentifiers`): which identifiers occur
/// on the loaded detail lines of each rate code. The server-file loader adds
/// pairs, the main window rebuilds the table from the loaded data.
///
/// `AddRateIdentifierByIdentNumber` and `Rebuild` need both references; the
/// recordset members only the connection. Every member empties
/// `LastErrorMessage` when its work starts and leaves the "Err#" text there
/// after a run-time error.
///
/// The array and recordset members serve web pages and have no caller in the
/// library. A caller that exposes them over a network must check the user's
/// rights itself: the library checks none.
class CTableRateIdentifiers : public CRateDataAccess {
  public:
    CTableRateIdentifiers();

    /// Stores the pair (RateCode, IdentNumber). A pair already stored is
    /// success on every database (SQLite and PostgreSQL insert it only when
    /// absent, so an open transaction stays usable; SQL Server, Oracle and DB2
    /// answer their duplicate-key errors). Any other failure (a missing table,
    /// a code the table refuses) is False with the "Err#" text.
    bool AddRateIdentifierByIdentNumber(const std::string& RateCode, long IdentNumber);
    /// Replaces the table's content by the distinct (rate code, identifier)
    /// pairs of all loaded detail lines, in one transaction (a savepoint inside
    /// a caller's), so a failure leaves the table as it was. The statements run
    /// without a time limit; the connection's previous limit is restored on
    /// every way out.
    bool Rebuild();
    /// The identifiers (a GetRows array of IdentNumber, IdentDescription) of a
    /// rate group given as the text of its number; Empty when it has none or on
    /// failure (a text that is not a 16-bit number fails with the "Err#" text).
    vb::Variant GetRateGroupIdentifiers(const std::string& RateGroup);
    /// The same for a rate code.
    vb::Variant GetRateCodeIdentifiers(const std::string& RateCode);
    /// IdentNumber, IdentDescription of the identifiers of a rate code; nullptr
    /// on failure.
    std::shared_ptr<ado::Recordset> GetIdentifiersForRateCode(const std::string& RateCode);
    /// The same for the rate group whose PrintIndex is `RateGroupID`.
    std::shared_ptr<ado::Recordset> GetIdentifiersForRateGroup(int16_t RateGroupID);

  private:
    enum Table : std::size_t {
        RateIdentifiers, RateDetailView, DetailIdent, Ident, Rate, RateToRateGroup, RateGroup
    };

    std::string GroupIdentifiersSql(const std::string& Group) const;
    bool GetIdentifierArray(vb::Variant& Rows, const std::string& Kind, const std::string& Key);
};

}  // namespace tavo
