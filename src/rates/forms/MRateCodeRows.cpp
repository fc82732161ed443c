/*
 * Reads rate tables and codes into a Listing and turns that into combo entries and list rows. Read
 * comes first, since FillRateTables and AddRateCodes work only from the Listing it fills. Reading
 * is kept apart from filling, so a failed read touches neither the widgets nor the caller's
 * Listing.
 */
#include "rates/forms/MRateCodeRows.h"

#include <cstdio>
#include <utility>

#include <QComboBox>

#include "host/Host.h"
#include "rates/CTableRate.h"
#include "rates/forms/MRateKeys.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo::MRateCodeRows {

// Texts returns its cells in this same order, so a change here needs the same change there.
std::vector<CKeyedList::Column> Columns() {
    return {{"Rate Table"}, {"Rate Group"}, {"Rate Code"}, {"Index"}, {"Value"}, {"Description"}};
}

QStringList Texts(const vb::VariantArray& rows, long row) {
    const auto text = [&](long column) {
        return QString::fromStdString(vb::CStr(rows.At(column, row)));
    };
    char index[32];
    std::snprintf(index, sizeof index, "%04ld", static_cast<long>(vb::CLng(rows.At(3, row))));
    // The source columns are not in display order: the group title comes from column 6 and goes
    // second, ahead of the code from column 2.
    return {text(1), text(6), text(2), QString::fromLatin1(index), text(4), text(5)};
}

bool Read(CTableRate& rates, const std::string& select, Listing& listing,
          const std::string& tablesFailurePrefix, const std::string& codesFailurePrefix) {
    // Filled locally and handed over at the end, which keeps the caller's listing intact on either
    // failure.
    Listing read;
    vb::Variant tables;
    long count = 0;
    if (!rates.GetRateTableList(tables, count)) {
        host::MsgBox(tablesFailurePrefix + rates.LastErrorMessage(), host::vbCritical);
        return false;
    }
    for (long i = 1; i <= count; ++i) {
        read.tables.push_back(vb::CStr(tables.Array().At(i)));
        // The place counts from 1 because 0 stands for "All": with tables A, B, C, selecting "B"
        // gives 2, found again as tables[1]. If a name occurred twice, the last one would win.
        if (read.tables.back() == select) read.chosen = static_cast<int>(i);
    }
    // A single table is chosen whatever `select` says.
    if (read.tables.size() == 1) read.chosen = 1;
    // A table named "All" in any case stands for every table, as the entry does.
    const std::string listed = read.chosen > 0 ? read.tables[read.chosen - 1] : std::string();
    // An empty name asks for the codes of every table.
    if (!rates.GetRateCodeList(vb::UCase(listed) == "ALL" ? std::string() : listed, read.codes,
                               read.count)) {
        host::MsgBox(codesFailurePrefix + rates.LastErrorMessage(), host::vbCritical);
        return false;
    }
    listing = std::move(read);
    return true;
}

void FillRateTables(QComboBox& combo, const Listing& listing) {
    combo.clear();
    combo.addItem("All");
    for (const std::string& table : listing.tables) combo.addItem(QString::fromStdString(table));
    // "All" was added at index 0, so `chosen` is directly the combo index.
    combo.setCurrentIndex(listing.chosen);
}

void AddRateCodes(CKeyedList::Fill& fill, const Listing& listing,
                  const std::function<bool(const std::string&, const std::string&)>& leaveOut) {
    for (long r = 1; r <= listing.count; ++r) {
        // Fetched inside the loop, so an empty listing is not asked for an array.
        const vb::VariantArray& rows = listing.codes.Array();
        const std::string table = vb::CStr(rows.At(1, r));
        const std::string code = vb::CStr(rows.At(2, r));
        // An empty function excludes nothing; testing it first avoids calling it, which would
        // throw.
        if (leaveOut && leaveOut(table, code)) continue;
        // The exact table and code travel beside the key, so they never have to be cut back out of
        // its padded text.
        fill.Add(QString::fromStdString(MRateKeys::RateCodeItemKey(table, code)), Texts(rows, r),
                 {table, code});
    }
}

}  // namespace tavo::MRateCodeRows
