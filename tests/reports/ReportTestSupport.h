#pragma once

#include "testsupport/CurrentFolder.h"
#include "vb/RuntimeError.h"

namespace tavo::test {

/// The run-time error `f` raises; Number 0 when it raises none.
template <typename F>
vb::RuntimeError Raised(F f) {
    try {
        f();
    } catch (const vb::RuntimeError& e) {
        return e;
    }
    return vb::RuntimeError(0, "");
}

}  // namespace tavo::test
