#include "rates/forms/MRateCodeRows.h"

#include <cstdio>

#include <QComboBox>

#include "host/Host.h"
#include "rates/CTableRate.h"
#include "rates/forms/MRateKeys.h"
#include "vb/Variant.h"

namespace tavo::MRateCodeRows {

std::vector<CKeyedList::Column> Columns() {
    return {{"Rate Table"}, {"Rate Group"}, {"Rate Code"}, {"Index"}, {"Value"}, {"Description"}};
}

QStringList Texts(const vb::VariantArray& rows, long row) {
    const auto text = [&](long column) {
        return QString::fromStdString(vb::CStr(rows.At(column, row)));
    };
    char index[32];
    std::snprintf(index, sizeof index, "%04ld", static_cast<long>(vb::CLng(rows.At(3, row))));
    return {text(1), text(6), text(2), QString::fromLatin1(index), text(4), text(5)};
}

void FillRateTables(QComboBox& combo, CTableRate& rates, const std::string& select,
                    const std::string& failurePrefix) {
    combo.clear();
    combo.addItem("All");
    combo.setCurrentIndex(0);
    vb::Variant tables;
    long count = 0;
    if (!rates.GetRateTableList(tables, count)) {
        host::MsgBox(failurePrefix + rates.LastErrorMessage(), host::vbCritical);
        return;
    }
    for (long i = 1; i <= count; ++i) {
        const std::string table = vb::CStr(tables.Array().At(i));
        combo.addItem(QString::fromStdString(table));
        if (table == select) combo.setCurrentIndex(static_cast<int>(i));
    }
    if (combo.count() == 2) combo.setCurrentIndex(1);
}

void AddRateCodes(CKeyedList::Fill& fill, CTableRate& rates, const std::string& rateTable,
                  const std::string& failurePrefix,
                  const std::function<bool(const std::string&, const std::string&)>& leaveOut) {
    vb::Variant codes;
    long count = 0;
    if (!rates.GetRateCodeList(rateTable, codes, count)) {
        host::MsgBox(failurePrefix + rates.LastErrorMessage(), host::vbCritical);
        return;
    }
    for (long r = 1; r <= count; ++r) {
        const vb::VariantArray& rows = codes.Array();
        const std::string table = vb::CStr(rows.At(1, r));
        const std::string code = vb::CStr(rows.At(2, r));
        if (leaveOut && leaveOut(table, code)) continue;
        fill.Add(QString::fromStdString(MRateKeys::RateCodeItemKey(table, code)), Texts(rows, r),
                 {table, code});
    }
}

}  // namespace tavo::MRateCodeRows
