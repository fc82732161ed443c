/*
 * Deletes the rows a load wrote together with marking it in the registry, and builds the query
 * that shows those rows. DeleteLoad opens the transaction, RemoveData picks the data class by
 * kind, and RemoveWith runs that class's remove member. The commit comes only after both the
 * removal and the mark succeed. A member that returns False and a standard exception both end as
 * False from DeleteLoad.
 */
#include "usage/forms/MLoadTrackingActions.h"

#include <cstdint>
#include <exception>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "clients/CTableClient.h"
#include "clients/CTableIdent.h"
#include "platform/MAdoHelper.h"
#include "rates/CTableRate.h"
#include "schema/CTableManager.h"
#include "usage/CTableDetail.h"
#include "usage/CTableLoadTracking.h"
#include "usage/CTableResourceUtil.h"
#include "usage/CTableSummary.h"
#include "vb/RuntimeError.h"

namespace tavo::MLoadTrackingActions {
namespace {

using MLoadTrackingMaint::ELoadKind;

/// One call of `remove` on a fresh `Table` lent both references.
template <class Table, class Id>
bool RemoveWith(bool (Table::*remove)(Id), Id id,
                const std::shared_ptr<ado::Connection>& connection, CConfigSettings* settings,
                std::string& error) {
    Table table;
    table.SetAdoConnectionRef(connection);
    table.SetConfigSettingsRef(settings);
    const bool removed = (table.*remove)(id);
    // The table object ends with this call, so its error text must be copied out here.
    if (!removed) error = table.LastErrorMessage();
    return removed;
}

bool RemoveData(ELoadKind kind, long id, const std::shared_ptr<ado::Connection>& connection,
                CConfigSettings* settings, std::string& error) {
    // The template deduces Id from the member and from the argument, so each call must pass
    // exactly the integer type its member takes.
    const auto id32 = static_cast<int32_t>(id);
    switch (kind) {
        case ELoadKind::Client:
            return RemoveWith(&CTableClient::RemoveLoad, id, connection, settings, error);
        case ELoadKind::Detail:
            return RemoveWith(&CTableDetail::RemoveDetailLoad, id32, connection, settings, error);
        case ELoadKind::Ident:
            return RemoveWith(&CTableIdent::RemoveDetailLoad, id32, connection, settings, error);
        case ELoadKind::Rate:
            return RemoveWith(&CTableRate::RemoveLoad, id, connection, settings, error);
        case ELoadKind::ResourceUtil:
            return RemoveWith(&CTableResourceUtil::RemoveResourceUtilLoad, id32, connection,
                              settings, error);
        case ELoadKind::Summary:
            return RemoveWith(&CTableSummary::RemoveLoad, id32, connection, settings, error);
    }
    // Reached when no case matched; DeleteLoad then stops before marking the load.
    return false;
}

}  // namespace

bool DeleteLoad(ELoadKind Kind, long LoadTrackingUID,
                const std::shared_ptr<ado::Connection>& Connection, CConfigSettings* Settings,
                CTableLoadTracking& Registry, std::string& Error) {
    Error.clear();
    if (!Connection) {
        Error = "The ADO Connection reference has not been set.";
        return false;
    }
    try {
        ado::Transaction tx(*Connection);
        // Data first, mark second: returning on either failure skips commit(), so neither change
        // is kept.
        if (!RemoveData(Kind, LoadTrackingUID, Connection, Settings, Error)) return false;
        if (!Registry.SetLoadDateDeleted(static_cast<int32_t>(LoadTrackingUID))) {
            Error = Registry.LastErrorMessage();
            return false;
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        // BuildErrorMessage gets a vb::RuntimeError either way: the caught one, or a new one
        // carrying the other exception's text.
        const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e);
        const vb::RuntimeError other(vb::ErrInvalidProcedureCall, e.what());
        Error = MAdoHelper::BuildErrorMessage(runtime ? runtime : &other, &Connection->Errors());
        return false;
    }
}

std::string ViewQuery(ELoadKind Kind, long LoadTrackingUID, const std::string& ObjectPrefix) {
    // ObjectPrefix is joined directly to the table name, so it must bring its own separator.
    return "SELECT * FROM " + ObjectPrefix +
           CTableManager().GetTableName(MLoadTrackingMaint::TableIdOfKind(Kind)) +
           " WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID);
}

}  // namespace tavo::MLoadTrackingActions
