/*
 * Joins a processing run to the feed loader: calls go down to loader_, and the loader's events
 * come back through this object to the run's sink. Events that arrive while no sink is set are
 * dropped, and CancelFlag then keeps the value it came with.
 */
#include "CFeedProcessLoader.h"

#include "processing/CProcessTAVO.h"

namespace tavo {

CFeedProcessLoader::CFeedProcessLoader() {
    loader_.SetEvents(this);
}

void CFeedProcessLoader::ConfigSettingsRef(CConfigSettings* settings) {
    loader_.SetConfigSettingsRef(settings);
}

void CFeedProcessLoader::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    loader_.SetAdoConnectionRef(std::move(connection));
}

void CFeedProcessLoader::Install() {
    // Each call of the factory makes a separate object with its own loader_ and sink.
    CProcessTAVO::SetLoaderFactory([] { return std::make_unique<CFeedProcessLoader>(); });
}

void CFeedProcessLoader::SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                              const std::string& SourceSystem, bool& CancelFlag) {
    // CancelFlag goes on by reference, so the sink's answer reaches the loader.
    if (events_) events_->SummaryDuplicateData(StartDate, EndDate, SourceSystem, CancelFlag);
}

void CFeedProcessLoader::DetailDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                             const std::string& AccountCode, bool& CancelFlag) {
    if (events_) events_->DetailDuplicateData(StartDate, EndDate, AccountCode, CancelFlag);
}

void CFeedProcessLoader::PercentDone(long PctDone, bool& CancelFlag) {
    if (events_) events_->PercentDone(PctDone, CancelFlag);
}

void CFeedProcessLoader::StatusMessage(const std::string& Msg) {
    if (events_) events_->StatusMessage(Msg);
}

}  // namespace tavo
