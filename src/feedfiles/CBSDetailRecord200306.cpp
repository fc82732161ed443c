/*
 * Uses ParseFixed like the 200106 record, but refuses unreadable dates.
 */
#include "feedfiles/CBSDetailRecord200306.h"

namespace tavo {

bool CBSDetailRecord200306::ParseLine(std::string_view Bytes) {
    return ParseFixed(Bytes, Layout200306, DateCheck::Strict);
}

}  // namespace tavo
