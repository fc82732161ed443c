#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "vb/Variant.h"

namespace tavo::test {

/// The id of the PostgreSQL server's session behind `conn`.
inline std::string BackendPid(ado::Connection& conn) {
    return vb::CStr(conn.Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
}

/// Waits (at most two minutes) until the PostgreSQL server has ended the
/// session `pid`, asking on `other`, a connection of another session; a test
/// assertion fails when it never ends.
inline void AwaitSessionEnd(ado::Connection& other, const std::string& pid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (vb::CLng(other.Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid)
                        ->Fields(0L)
                        .Value()) != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the session never ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace tavo::test
