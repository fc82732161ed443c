/*
 * Reads the whole group tree in one call as two arrays: the groups with their parents, and the
 * links that place rate codes in groups. Both lists are delivered before the connection check and
 * again after the reads, so the caller's arrays and counts are set on every return path, and a
 * read that fails midway hands over the rows gathered so far together with false.
 */
#include "rates/CTableRate.h"

#include "rates/CRateDataAccess_p.h"

namespace tavo {

using namespace rates_detail;

bool CTableRate::GetRateGroupTree(vb::Variant& GroupsRet, long& GroupCntRet, vb::Variant& LinksRet,
                                  long& LinkCntRet) {
    ListBuilder groups(5);
    ListBuilder links(3);
    groups.Deliver(GroupsRet, GroupCntRet);
    links.Deliver(LinksRet, LinkCntRet);
    if (!CheckConnection()) return false;
    const std::string& rate = Name(Rate);
    const std::string& link = Name(RateToRateGroup);
    const bool done = Guarded(false, [&] {
        auto rs =
            Query("SELECT RateGroup, ParentUID, GroupTitle, GroupTitleLong, PrintIndex FROM " +
                  Name(RateGroup) + " ORDER BY ParentUID, PrintIndex, RateGroup");
        for (; !rs->Eof(); rs->MoveNext()) {
            const long row = groups.AddRow();
            groups.At(1, row) = TextOf(*rs, "RateGroup");
            groups.At(2, row) = TextOf(*rs, "ParentUID");
            groups.At(3, row) = TextOf(*rs, "GroupTitle");
            groups.At(4, row) = TextOf(*rs, "GroupTitleLong");
            groups.At(5, row) = TextOf(*rs, "PrintIndex");
        }
        // The join leaves out links whose code has no rate row, and repeats a link once per
        // matching rate row. The ORDER BY puts those repeats next to each other for the loop
        // below.
        rs = Query("SELECT " + link + ".RateGroup, " + link + ".RateCode, " + rate +
                   ".Description FROM " + link + ", " + rate + " WHERE " + rate +
                   ".RateCode = " + link + ".RateCode ORDER BY " + link + ".RateGroup, " + link +
                   ".RateCode, " + rate + ".RateTable");
        std::string lastGroup, lastCode;
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string group = TextOf(*rs, "RateGroup");
            std::string code = TextOf(*rs, "RateCode");
            // Comparing with the last kept row is enough because of the sort: (3, A), (3, A), (4,
            // A) become two links.
            if (links.Count() > 0 && group == lastGroup && code == lastCode) continue;
            const long row = links.AddRow();
            links.At(1, row) = group;
            links.At(2, row) = code;
            links.At(3, row) = Trimmed(*rs, "Description");
            lastGroup = std::move(group);
            lastCode = std::move(code);
        }
        return true;
    });
    groups.Deliver(GroupsRet, GroupCntRet);
    links.Deliver(LinksRet, LinkCntRet);
    return done;
}

}  // namespace tavo
