/*
 * Runs the restart form against a fake service layer and checks what the window looks like while
 * services stop and start. The form is built first, because the fake needs the window pointer; the
 * fake is then moved into the form ahead of Load. A click on the restart button calls back into
 * the fake, whose stop and start methods record the window's state at that moment, and the test
 * reads those records once the click has returned.
 */
#include "datasources/forms/CFRestartIIS.h"

#include <map>

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "../platform/ConfigTestSupport.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

/// A server with one running dependent; each stop or start records the
/// window's enabling at that moment.
class WatchedServices : public IRestartServices {
  public:
    explicit WatchedServices(QWidget* window) : window_(window) {}
    // The keys decide which services exist and the values whether they run; stopping only flips
    // the value, so a stopped service still exists.
    std::map<std::string, bool> running{{"apache2.service", true}, {"W3SVC", true}};
    std::vector<std::string> seen;
    bool failStart = false;

    void MachineName(const std::string& name) override { machine = name; }
    void ServiceName(const std::string& name) override { name_ = name; }
    bool RefreshServiceStatus() override { return true; }
    bool ServiceExists() const override { return running.count(name_) > 0; }
    // The existence check comes first because at() throws for a name that is not in the map.
    bool IsRunning() const override { return ServiceExists() && running.at(name_); }
    std::string DisplayName() const override { return name_; }
    long ServiceDependentsCount() const override { return name_ == "apache2.service" ? 1 : 0; }
    std::string ServiceDependentsServiceName(long) const override { return "W3SVC"; }
    bool ServiceStart() override {
        Watch("start");
        // The attempt is recorded before it fails, and a failed start leaves the service's running
        // value as it was.
        if (failStart) return false;
        running[name_] = true;
        return true;
    }
    bool ServiceStop() override {
        Watch("stop");
        running[name_] = false;
        return true;
    }
    std::string LastErrorMessage() const override { return "Error starting service: failed"; }
    std::string machine;

  private:
    void Watch(const std::string& verb) {
        const auto enabled = [&](const char* name) {
            return Find<QWidget>(window_, name)->isEnabled() ? "on" : "off";
        };
        seen.push_back(verb + ":" + name_ + " restart=" +
                       (Find<QWidget>(window_, "btnIISRestart")->isVisible() ? "shown" : "hidden") +
                       " close=" + enabled("btnOK") + " machine=" + enabled("cmbMachine") +
                       " progress=" +
                       (Find<QWidget>(window_, "pgbRestart")->isVisible() ? "shown" : "hidden"));
    }
    QWidget* window_;
    std::string name_;
};

class FRestartIISTest : public ::testing::Test {
  protected:
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
};

TEST_F(FRestartIISTest, ARunDisablesTheWindowShowsProgressAndEndsReady) {
    CFRestartIIS wrapper;
    EXPECT_FALSE(wrapper.RefreshList());
    QWidget* window = wrapper.Widget();
    auto owned = std::make_unique<WatchedServices>(window);
    // Keeps access to the fake after ownership moves to the form; the reference is valid only
    // while the form keeps the object.
    WatchedServices& services = *owned;
    auto* form = static_cast<FRestartIIS*>(window);
    form->Services(std::move(owned));
    form->Load();
    // isVisible is true only when the parents are shown too, so without this step the records
    // could not say shown.
    window->show();
    EXPECT_EQ(window->windowTitle().toStdString(), "Restart IIS");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(Find<QProgressBar>(window, "pgbRestart")->isHidden());
    Find<QComboBox>(window, "cmbMachine")->setEditText("Local");

    Find<QPushButton>(window, "btnIISRestart")->click();
    EXPECT_EQ(services.machine, "Local");
    // Two services with one stop and one start apiece give four records; ASSERT also guards the
    // seen[0] access below.
    ASSERT_EQ(services.seen.size(), 4u);
    for (const std::string& line : services.seen)
        EXPECT_NE(line.find("restart=hidden close=off machine=off progress=shown"),
                  std::string::npos)
            << line;
    // The dependent has to stop before the service it depends on; the ten characters are "stop:"
    // plus "W3SVC".
    EXPECT_EQ(services.seen[0].substr(0, 10), "stop:W3SVC");
    EXPECT_EQ(Find<QProgressBar>(window, "pgbRestart")->maximum(), 4);
    EXPECT_EQ(Find<QStatusBar>(window, "StatusBar1")->currentMessage().toStdString(), "Ready.");
    EXPECT_TRUE(Find<QPushButton>(window, "btnOK")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(window, "btnIISRestart")->isVisible());
    EXPECT_TRUE(Find<QProgressBar>(window, "pgbRestart")->isHidden());
    test::SaveScreenshot({window}, "FRestartIIS");

    // A failed start shows its box and leaves the window idle again.
    services.failStart = true;
    Find<QPushButton>(window, "btnIISRestart")->click();
    // The list of boxes is cumulative, so a single entry also means the successful run above
    // showed none.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].title, "Start Service");
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Error starting service: failed\r\n\r\nPlease see the Windows Event Log for more "
              "information.");
    EXPECT_TRUE(Find<QPushButton>(window, "btnOK")->isEnabled());

    // Without a configured services manager the box says so.
    Find<QPushButton>(window, "btnServicesControlPanel")->click();
    EXPECT_EQ(host.msgBox->shown.back().prompt, "Unable to start Windows Services application.");
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tavo
