// Processing runs whose account engine is a real program (/bin/sh) started by
// the component-program client: a cancel while the engine works.
#include "processing/CProcessTAVO.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HeldEngine.h"
#include "ado/Connection.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "processing/CControlFileProcess.h"
#include "processing/CProcessRunState.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/TempDir.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
namespace Engines = MProcessingEngines;
using Clock = std::chrono::steady_clock;

/// The loader as the run sees it: records each load, loads nothing.
class RecordingLoader : public IProcessLoader {
  public:
    explicit RecordingLoader(std::vector<std::string>& calls) : calls_(calls) {}
    void Events(IProcessLoaderEvents*) override {}
    void ConfigSettingsRef(CConfigSettings*) override {}
    void AdoConnectionRef(std::shared_ptr<ado::Connection>) override {}
    bool LoadGroupBegin() override {
        calls_.push_back("begin");
        return true;
    }
    void FileName(const std::string& name) override { calls_.push_back("file " + name); }
    void UseBulkLoad(bool) override {}
    bool LoadFileFromCBS(LoadType type) override {
        calls_.push_back("load " + std::to_string(type));
        return true;
    }
    std::string LastErrorMessage() override { return {}; }
    bool LoadGroupEnd() override {
        calls_.push_back("end");
        return true;
    }

  private:
    std::vector<std::string>& calls_;
};

/// The status line of a window.
struct StatusLine : IProcessRunView {
    std::vector<std::string> texts;
    void StatusText(const std::string& text) override { texts.push_back(text); }
    void Repaint() override {}
};

/// A definition "Sample" in a definitions folder: the account engine runs
/// (archiving on), the bill engine does not, its identifier output is loaded
/// through the administrator's connection. The account engine is a held
/// engine program.
class ProcessingRunPrograms : public testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<test::HeldEngine>(dir_ / "engines");
        fs::create_directories(Definition());
        CControlFileProcess process;
        process.DefinitionPath(Definitions().string());
        process.DefinitionName("Sample");
        ASSERT_TRUE(process.LoadFile()) << process.LastErrorMessage();
        process.SetField_RunTAVOAcct(true);
        process.SetField_RunTAVOBill(false);
        process.SetField_AutoLoadSummaryFile(false);
        process.SetField_AutoLoadDetailFile(false);
        process.SetField_AutoLoadResourceFile(false);
        process.SetField_AutoLoadIdentFile(true);
        process.SetField_UseAdminDBConnectionInformation(true);
        process.SetField_ArchiveProcessFiles(true);
        ASSERT_TRUE(process.SaveFile()) << process.LastErrorMessage();
        dir_.Write("defs/Sample/CurrentXsr.txt", "input\r\n");
    }

    fs::path Definitions() const { return dir_ / "defs"; }
    fs::path Definition() const { return dir_ / "defs" / "Sample"; }
    /// A run object over "Sample" as a window makes it, with `loads` kept.
    std::unique_ptr<CProcessTAVO> NewRun(std::vector<std::string>& loads) {
        auto run = std::make_unique<CProcessTAVO>(std::make_unique<RecordingLoader>(loads));
        run->ConfigSettingsRef(&settings_);
        run->AdoConnectionRef(std::make_shared<ado::Connection>());
        run->DefinitionPath(Definitions().string());
        run->DefinitionName("Sample");
        return run;
    }

    host::ScopedScriptedHost host_;
    test::TempDir dir_;
    CConfigSettings settings_;
    std::unique_ptr<test::HeldEngine> engine_;
};

TEST_F(ProcessingRunPrograms, ACancelWhileTheEngineWorksEndsItAndTheRunAtOnce) {
    struct Case {
        const char* engine;
        bool deaf;
    };
    for (const Case& c : {Case{"stops when asked", false}, Case{"ignores the request", true}}) {
        SCOPED_TRACE(c.engine);
        engine_->Reset();
        if (c.deaf) engine_->Deaf();
        engine_->Hold();
        std::vector<std::string> loads;
        auto run = NewRun(loads);
        StatusLine status;
        CProcessRunState state(status);
        run->Events(&state);
        state.BeginList(75, 300, 400, 90);

        // The click on "Cancel Processing" comes once the engine works; were
        // the engine never ended, it is let go half a minute later, so a
        // failing run still ends.
        bool clicked = false;
        std::string statusAfterClick;
        Clock::time_point clickedAt;
        host::SetYield(std::make_shared<test::EveryYield>([&] {
            if (!clicked && !engine_->Pids().empty()) {
                clicked = true;
                clickedAt = Clock::now();
                state.RequestCancel();
                statusAfterClick = status.texts.empty() ? "" : status.texts.back();
            } else if (clicked && Clock::now() - clickedAt > std::chrono::seconds(30)) {
                engine_->Release();
            }
        }));
        const Clock::time_point started = Clock::now();
        const bool succeeded = run->ProcessTAVO();
        const auto took = Clock::now() - started;
        host::SetYield(host_.yield);
        state.End();

        EXPECT_FALSE(succeeded);
        EXPECT_EQ(vb::CStr(run->LastErrorMessage()), "User cancelled processing.");
        EXPECT_LT(took, std::chrono::seconds(20)) << "the run ends within seconds of the cancel";
        ASSERT_TRUE(clicked);
        EXPECT_EQ(statusAfterClick, "Cancelling processing...");
        ASSERT_FALSE(status.texts.empty());
        EXPECT_EQ(status.texts.back(), "User cancelled processing.");
        // The engine and what it started are gone; nothing was loaded and the
        // engine's outputs were never written.
        const std::vector<pid_t> pids = engine_->Pids();
        ASSERT_EQ(pids.size(), 2u);
        for (const pid_t pid : pids)
            EXPECT_TRUE(test::HeldEngine::EndsWithin(pid, 10)) << "process " << pid;
        EXPECT_TRUE(loads.empty());
        EXPECT_FALSE(fs::exists(Definition() / "Detail.txt"));
        EXPECT_FALSE(fs::exists(Definition() / "Ident.txt"));
    }
}

TEST_F(ProcessingRunPrograms, WithoutACancelTheHeldEngineFinishesAndItsOutputIsLoaded) {
    std::vector<std::string> loads;
    auto run = NewRun(loads);
    engine_->Hold();
    host::SetYield(std::make_shared<test::EveryYield>([&] {
        if (!engine_->Pids().empty()) engine_->Release();
    }));
    EXPECT_TRUE(run->ProcessTAVO()) << vb::CStr(run->LastErrorMessage());
    host::SetYield(host_.yield);
    EXPECT_EQ(engine_->Starts(), 1);
    EXPECT_EQ(loads,
              (std::vector<std::string>{"begin", "file " + (Definition() / "Ident.txt").string(),
                                        "load 1", "end"}));
}

}  // namespace
}  // namespace tavo
