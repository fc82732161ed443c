#include "users/CHash.h"

#include <limits>

#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"

namespace tavo {

int32_t CHash::HashPJW(const std::string& StrValue) {
    uint32_t h = 0;
    for (unsigned char code : vb::Utf8ToCp1252(StrValue)) {
        h = (h << 4) + code;
        const uint32_t g = h & 0xF0000000u;
        if (g != 0) h = (h ^ (g >> 24)) & 0x0FFFFFFFu;
    }
    return static_cast<int32_t>(h);
}

int32_t CHash::HashSimpleAddition(const std::string& StrValue) {
    int64_t sum = 0;
    for (unsigned char code : vb::Utf8ToCp1252(StrValue)) {
        sum += code;
        if (sum > std::numeric_limits<int32_t>::max())
            throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    }
    return static_cast<int32_t>(sum);
}

}  // namespace tavo
