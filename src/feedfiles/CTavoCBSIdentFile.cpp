/*
 * Reads a comma-separated file in two sections: identifier records of detail UID, line, name and
 * value, then, after a marker line, rate codes each followed by its identifiers. FileMoveNext
 * fills the fields of the section it is in, and `recordType_` tells which those are. One CSV
 * object, made at the first opening, serves every later one.
 */
#include "feedfiles/CTavoCBSIdentFile.h"

#include "feedfiles/MFeedFields.h"
#include "feedfiles/MFeedFileText.h"
#include "utilities/CCSVFile.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

/// The field as a whole number, 0 when it is none (or beyond 32 bits).
int32_t WholeOrZero(const std::string& field) {
    try {
        return MFeedFields::ParseWhole(field);
    } catch (const vb::RuntimeError&) {
        return 0;
    }
}

}  // namespace

// The vector is a buffer of reusable slots; `rateIdentifierCount_`, not its size, says how many
// belong to the current record.
CTavoCBSIdentFile::CTavoCBSIdentFile() : rateIdentifiers_(256) {}

CTavoCBSIdentFile::~CTavoCBSIdentFile() {
    FileClose();
}

// `Idx` counts from 1, so 1 reads slot 0. Checking against the count hides texts left in the slots
// by longer records.
std::string CTavoCBSIdentFile::Field_RateIdentifier(int32_t Idx) const {
    if (Idx < 1 || Idx > rateIdentifierCount_) return {};
    return vb::UCase(rateIdentifiers_[static_cast<std::size_t>(Idx - 1)]);
}

int32_t CTavoCBSIdentFile::FilePercentDone() const {
    return csv_ ? csv_->PercentRead() : 0;
}

bool CTavoCBSIdentFile::FileEOF() const {
    return csv_ ? csv_->AtEOF() : true;
}

int64_t CTavoCBSIdentFile::FileLineNumber() const {
    return csv_ ? std::stoll(csv_->FileLineNumber()) : 0;
}

std::string CTavoCBSIdentFile::FileLineText() const {
    return csv_ ? csv_->FileLineText() : std::string();
}

std::string CTavoCBSIdentFile::LastErrorMessage() const {
    return MFeedFileText::JoinErrors(lastError_, csv_ ? csv_->LastErrorMessage() : std::string());
}

// The CSV object is kept, so its error text can still be asked for after closing.
void CTavoCBSIdentFile::FileClose() {
    if (csv_) csv_->CloseFile();
}

bool CTavoCBSIdentFile::FileOpen(const std::string& FileName) {
    try {
        if (!csv_) csv_ = std::make_unique<CCSVFile>();
        csv_->CloseFile();
        const bool opened = csv_->OpenFile(FileName, false);
        // The section is reset whether or not the opening succeeded, so a new file does not start
        // in the last one's rate section.
        recordType_ = IdentFileRecordType_Identifier;
        return opened;
    } catch (const vb::RuntimeError& e) {
        recordType_ = IdentFileRecordType_Identifier;
        lastError_ = MFeedFileText::ErrText(e);
        return false;
    }
}

bool CTavoCBSIdentFile::FileMoveNext() {
    // Already at the end, this returns with the last record's fields untouched.
    if (!csv_ || csv_->AtEOF()) return false;
    bool found = csv_->ReadRecord();
    // A marker line changes the section and is no record; so is a second one.
    while (found && csv_->FileLineText() == RateIdentifiersMarker) {
        recordType_ = IdentFileRecordType_RateIdentifier;
        found = csv_->ReadRecord();
    }
    if (!found) {
        // Reached when a read was tried but gave no record, as after a marker on the last line.
        // Only the current section's fields are emptied; the other section's keep their last
        // values.
        if (recordType_ == IdentFileRecordType_Identifier) {
            detailUID_ = detailLine_ = 0;
            identName_.clear();
            identValue_.clear();
        } else {
            rateCode_.clear();
            rateIdentifierCount_ = 0;
        }
        return false;
    }
    std::string field;
    if (recordType_ == IdentFileRecordType_Identifier) {
        csv_->GetField(field);
        detailUID_ = WholeOrZero(field);
        csv_->GetField(field);
        detailLine_ = WholeOrZero(field);
        csv_->GetField(identName_);
        csv_->GetField(identValue_);
        return true;
    }
    rateIdentifierCount_ = 0;
    csv_->GetField(rateCode_);
    while (csv_->GetField(field)) {
        // Grows only when every slot is in use: the 257th identifier takes the buffer from 256 to
        // 272 slots, and it is not shrunk afterwards.
        if (static_cast<std::size_t>(rateIdentifierCount_) == rateIdentifiers_.size())
            rateIdentifiers_.resize(rateIdentifiers_.size() + 16);
        // Swapping moves the text in without copying and leaves the slot's old string in `field`,
        // to be overwritten by the next GetField.
        rateIdentifiers_[static_cast<std::size_t>(rateIdentifierCount_++)].swap(field);
    }
    return true;
}

}  // namespace tavo
