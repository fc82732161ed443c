// Parses arbitrary bytes as a line of each detail record layout: a bad line
// may raise the run time's errors, never crash.
#include <cstdint>
#include <string_view>

#include "feedfiles/CBSDetailRecord200106.h"
#include "feedfiles/CBSDetailRecord200306.h"
#include "feedfiles/CBSDetailRecord200411.h"
#include "vb/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    static tavo::CBSDetailRecord200106 r1;
    static tavo::CBSDetailRecord200306 r3;
    static tavo::CBSDetailRecord200411 r4;
    for (tavo::ICBSDetailRecord* r :
         {static_cast<tavo::ICBSDetailRecord*>(&r1), static_cast<tavo::ICBSDetailRecord*>(&r3),
          static_cast<tavo::ICBSDetailRecord*>(&r4)}) {
        try {
            if (r->ParseLine(line)) {
                std::string out, error;
                r->FixedLine(true, out, error);
            }
        } catch (const tavo::vb::RuntimeError&) {
        }
    }
    return 0;
}
