/*
 * Differs from the 200306 record only in what it passes to ParseFixed.
 */
#include "feedfiles/CBSDetailRecord200106.h"

namespace tavo {

bool CBSDetailRecord200106::ParseLine(std::string_view Bytes) {
    return ParseFixed(Bytes, Layout200106, DateCheck::UnreadableIsNoDate);
}

}  // namespace tavo
