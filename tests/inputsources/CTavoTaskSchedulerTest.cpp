/*
 * Drives the task scheduler wrapper against a scripted library, so no real scheduler is touched. A
 * test sets the handle, codes, names or texts on the fake, calls the wrapper, and then compares
 * the returned flag, the last error text and what the fake recorded. SetMachineName has to come
 * first, because it obtains the handle without which the other operations are refused. The fake
 * stays shared between fixture and wrapper, so its answers can change between two calls.
 */
#include "inputsources/CTavoTaskScheduler.h"

#include <gtest/gtest.h>

#include <deque>

namespace tavo {
namespace {

/// A library that answers from a script: the handle of OpenConnection, the
/// code of every call, the names of the enumeration and the six texts.
class ScriptedLibrary : public win::ITaskSchedulerLibrary {
  public:
    // A value of 0 makes the opening fail; 7 is just a recognisable handle to look for in the
    // closed list.
    long handle = 7;
    long code = win::TaskOk;
    // Kept apart from the general code so that a refresh can fail while the other operations
    // succeed.
    long openCode = win::TaskOk;
    // The enumeration uses these up, so a second refresh finds an empty list unless the test fills
    // them again.
    std::deque<std::string> names;
    std::string texts[6];
    std::string reason;
    std::vector<long> closed;
    // Only opening, adding and editing are recorded; the other operations leave no entry here.
    std::vector<std::string> calls;

    long OpenConnection(const std::string& machine, const std::string& prefix,
                        long start) override {
        calls.push_back("Open " + machine + " " + prefix + " " + std::to_string(start));
        return handle;
    }
    long ListTavoTasks_Open(long) override { return openCode; }
    long ListTavoTasks_NextTask(long, std::string& name, long length) override {
        // The wrapper has to offer room for 1024 characters at each step, the end of the list
        // included.
        EXPECT_EQ(length, 1024);
        if (names.empty()) return win::TaskListAtEnd;
        name = names.front();
        names.pop_front();
        return win::TaskOk;
    }
    long ListTavoTasks_Close(long) override { return 0; }
    long GetTaskInformation(long, const std::string&, std::string& d, std::string& s,
                            std::string& n, std::string& l, std::string& r,
                            std::string& sc) override {
        // On a failing code the output strings stay as the caller passed them.
        if (code != win::TaskOk) return code;
        d = texts[0], s = texts[1], n = texts[2], l = texts[3], r = texts[4], sc = texts[5];
        return code;
    }
    long AddTask(long, const std::string& name, const std::string&, const std::string&,
                 const std::string&, const std::string&, const std::string&) override {
        calls.push_back("Add " + name);
        return code;
    }
    long EditTask(long, long reserved, const std::string& name) override {
        calls.push_back("Edit " + std::to_string(reserved) + " " + name);
        return code;
    }
    long RemoveTask(long, const std::string&) override { return code; }
    long RunTask(long, const std::string&) override { return code; }
    long CloseConnection(long h) override {
        closed.push_back(h);
        return win::TaskOk;
    }
    std::string LastReason() const override { return reason; }
};

class CTavoTaskSchedulerTest : public testing::Test {
  protected:
    // Declared before the wrapper because the wrapper's initialiser copies this pointer.
    std::shared_ptr<ScriptedLibrary> lib = std::make_shared<ScriptedLibrary>();
    CTavoTaskScheduler ts{lib};
};

TEST_F(CTavoTaskSchedulerTest, ResultCodesGiveTheirTexts) {
    ASSERT_TRUE(ts.SetMachineName("", "TavoInpSrc_", true));
    // The empty machine name leaves two blanks in the record, and the flag true arrives as a start
    // value of 1.
    EXPECT_EQ(lib->calls.back(), "Open  TavoInpSrc_ 1");
    // The @ stands for the name of the operation: code 11 from RunTask gives "RunTask: Task not
    // found.", while a row without it reads the same for each operation.
    const std::pair<long, std::string> table[] = {
        {0, "@ call failed."},
        {2, "Task Schedule Service not started."},
        {3, "@: Bad machine name."},
        {4, "An enumeration list is already opened."},
        {5, "An enumeration list is not opened."},
        {6, "An enumeration list is at the end."},
        {7, "@: Unable to edit the task."},
        {8, "@: Unable to add the task."},
        {9, "@: Unable to edit the task."},
        {10, "@: Unable to remove the task."},
        {11, "@: Task not found."},
        {12, "@: Unable to run the task."},
        {13, ""},
        {-1, ""},
    };
    using Op = std::function<bool()>;
    const std::pair<std::string, Op> ops[] = {
        {"AddTask", [&] { return ts.AddTask("T", "a", "", "", "", ""); }},
        {"EditTask", [&] { return ts.EditTask("T"); }},
        {"RemoveTask", [&] { return ts.RemoveTask("T"); }},
        {"RunTask", [&] { return ts.RunTask("T"); }},
        {"RefreshTaskList", [&] { return ts.RefreshTaskList(); }},
    };
    for (const auto& [op, call] : ops) {
        for (const auto& [code, text] : table) {
            // Refreshing takes its result from openCode and the other operations from code, so
            // both are set for each row.
            lib->code = code;
            lib->openCode = code;
            std::string expected = text;
            if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, op);
            EXPECT_FALSE(call()) << op << " " << code;
            EXPECT_EQ(ts.LastErrorMessage(), expected) << op << " " << code;
        }
    }
    // Removing, running and refreshing record nothing, so the last entry is still the final edit,
    // with 0 passed as the reserved argument.
    EXPECT_EQ(lib->calls.back(), "Edit 0 T");
    // The library's reason follows the text after one blank; codes outside
    // the table still leave the text empty.
    lib->reason = "A task of that name exists.";
    lib->code = 8;
    EXPECT_FALSE(ts.AddTask("T", "a", "", "", "", ""));
    EXPECT_EQ(ts.LastErrorMessage(), "AddTask: Unable to add the task. A task of that name exists.");
    lib->code = 13;
    EXPECT_FALSE(ts.AddTask("T", "a", "", "", "", ""));
    EXPECT_EQ(ts.LastErrorMessage(), "");
    // A success keeps the earlier text.
    lib->code = 11;
    EXPECT_FALSE(ts.RunTask("T"));
    lib->code = win::TaskOk;
    EXPECT_TRUE(ts.RunTask("T"));
    EXPECT_EQ(ts.LastErrorMessage(), "RunTask: Task not found. A task of that name exists.");
}

TEST_F(CTavoTaskSchedulerTest, ConnectionsAndHandles) {
    // No machine has been set yet, so the refresh is refused for want of a handle.
    EXPECT_FALSE(ts.RefreshTaskList());
    EXPECT_EQ(ts.LastErrorMessage(), "Task handle not set.");
    ASSERT_TRUE(ts.SetMachineName("", "P_", false));
    EXPECT_TRUE(ts.RunTask("T"));
    lib->handle = 0;
    lib->reason = "Remote task scheduling is not supported.";
    EXPECT_FALSE(ts.SetMachineName("far", "P_", false));
    EXPECT_EQ(ts.LastErrorMessage(),
              "SetMachineName call failed. Remote task scheduling is not supported.");
    // Handle 7 is closed although the new connection failed, so the wrapper is left with none and
    // the next RunTask is refused.
    EXPECT_EQ(lib->closed, std::vector<long>{7});  // the replaced connection is closed
    EXPECT_FALSE(ts.RunTask("T"));
    EXPECT_EQ(ts.LastErrorMessage(), "Task handle not set.");
    std::string d = "keep";
    std::string s, n, l, r, sc;
    // Without a handle the outputs are not written, not even emptied.
    EXPECT_FALSE(ts.GetTaskInformation("T", d, s, n, l, r, sc));
    EXPECT_EQ(d, "keep");
    {
        auto other = std::make_shared<ScriptedLibrary>();
        CTavoTaskScheduler scoped(other);
        scoped.SetMachineName("", "P_", false);
        // A first connection replaces no earlier one, so nothing has been closed by this point.
        EXPECT_TRUE(other->closed.empty());
    }
}

TEST_F(CTavoTaskSchedulerTest, ListAndTexts) {
    ASSERT_TRUE(ts.SetMachineName("", "P_", false));
    // The length 6 keeps the NUL and the letters behind it in the third name; the wrapper has to
    // cut it to "Th".
    lib->names = {"One", "Two", std::string("Th\0ree", 6)};
    ASSERT_TRUE(ts.RefreshTaskList());
    EXPECT_EQ(ts.Count(), 3);
    // Tasks are numbered from 1 to Count(); the numbers just outside, here 0 and 4, give an empty
    // name instead of an error.
    EXPECT_EQ(ts.TaskName(0), "");
    EXPECT_EQ(ts.TaskName(1), "One");
    EXPECT_EQ(ts.TaskName(3), "Th");
    EXPECT_EQ(ts.TaskName(4), "");
    // A failing open empties the earlier list.
    lib->openCode = 3;
    EXPECT_FALSE(ts.RefreshTaskList());
    EXPECT_EQ(ts.Count(), 0);
    EXPECT_EQ(ts.LastErrorMessage(), "RefreshTaskList: Bad machine name.");

    // Each text has its own limit and ends at a NUL: 200 characters of the first come back as 127,
    // 1100 of the last as 1023, and "next\0junk" as "next".
    lib->texts[0] = std::string(200, 'd');
    lib->texts[1] = "running";
    lib->texts[2] = std::string("next\0junk", 9);
    lib->texts[5] = std::string(1100, 's');
    std::string d, s, n, l, r, sc;
    ASSERT_TRUE(ts.GetTaskInformation("One", d, s, n, l, r, sc));
    EXPECT_EQ(d, std::string(127, 'd'));
    EXPECT_EQ(n, "next");
    EXPECT_EQ(sc, std::string(1023, 's'));
    // The second text decides, compared without regard to case: both "running" and "Running"
    // count, "Ready" does not.
    EXPECT_TRUE(ts.IsTaskRunning("One"));
    lib->texts[1] = "Running";
    EXPECT_TRUE(ts.IsTaskRunning("One"));
    lib->texts[1] = "Ready";
    EXPECT_FALSE(ts.IsTaskRunning("One"));
    // A query that fails also answers false, so the caller can't tell an unknown task from an idle
    // one by the flag alone.
    lib->code = 11;
    EXPECT_FALSE(ts.IsTaskRunning("One"));
}

}  // namespace
}  // namespace tavo
