/*
 * Pins the layout of the string keys used by lists and a tree, and the choices made from a
 * selected node. Builders pad or cut each part to a fixed width and readers take it back from the
 * same positions, so both sides have to change together. A node's key and text decide which
 * buttons, popup entries and delete command apply. The last test turns a mouse height into a
 * scroll direction.
 */
#include "rates/forms/MRateKeys.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using namespace MRateKeys;

TEST(MRateKeys, ListKeysPadOrCutTheirValues) {
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadRight("abcd", 4), "abcd");
    EXPECT_EQ(PadRight("abcdef", 4), "abcd");
    // After "R#" come eight places for the table and eight for the code. STANDARD fills its
    // places, so no blank parts it from CPU, and only the positions tell the two apart.
    EXPECT_EQ(RateCodeItemKey("STANDARD", "CPU"), "R#STANDARDCPU     ");
    EXPECT_EQ(RateCodeItemKey("T", "LONGCODE12"), "R#T       LONGCODE");

    const std::string key = CpuNormKey("SYS1", "PAYROLL");
    // One 'S', 32 places for the system id, a 'W' at index 33 and 32 places for the work id: 1 +
    // 32 + 1 + 32 = 66. The readers drop the padding again.
    EXPECT_EQ(key.size(), 66u);
    EXPECT_EQ(key.substr(0, 6), "SSYS1 ");
    EXPECT_EQ(key[33], 'W');
    EXPECT_EQ(SystemIdFromKey(key), "SYS1");
    EXPECT_EQ(WorkIdFromKey(key), "PAYROLL");
    // A SystemID of exactly 32 characters with a shorter WorkID reads back whole.
    const std::string full(32, 'x');
    EXPECT_EQ(SystemIdFromKey(CpuNormKey(full, "W")), full);
    EXPECT_EQ(WorkIdFromKey(CpuNormKey(full, "W")), "W");
    // Longer ids are cut in the key (the item keeps the exact ids for actions).
    EXPECT_EQ(CpuNormKey(full + "yy", "w").size(), 66u);
}

TEST(MRateKeys, TreeKeysAreBuiltAndReadAtTheirPlaces) {
    // The group number sits at index 1 to 6, the parent at 8 to 13 and the title from 15 to the
    // end, so a title may have any length.
    EXPECT_EQ(MakeGroupNodeKey(12, 3, "Disk"), "G000012P000003TDisk");
    EXPECT_EQ(MakeRateNodeKey("CPU", 12), "RCPU     P000012");
    // Ten letters are cut to eight, so codes that share their first eight letters get the same key
    // within a group.
    EXPECT_EQ(MakeRateNodeKey("ABCDEFGHIJ", 7), "RABCDEFGHP000007");

    struct Case {
        std::string key;
        NodeType type;
        std::string code;
        long group;
        std::string title;
        long parent;
    };
    const Case cases[] = {
        {RootKey, NodeType::Group, "", 0, "Root", 0},
        {"G000012P000003TDisk", NodeType::Group, "", 12, "Disk", 3},
        {"G000012P000003T", NodeType::Group, "", 12, "", 3},
        {"RCPU     P000012", NodeType::RateCode, "CPU     ", 12, "", 0},
        {"X", NodeType::Unknown, "", 0, "", 0},
        {"", NodeType::Unknown, "", 0, "", 0},
        {"GabcdefP", NodeType::Group, "", 0, "", 0},
    };
    // Each reader runs on each key, also on kinds it is not meant for, and must then give an empty
    // text or 0. The first letter alone sets the type: "GabcdefP" is still a group, with number 0.
    // A rate code comes back with its padding, "CPU     ".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetNodeType(c.key), c.type);
        EXPECT_EQ(GetNodeRateCode(c.key), c.code);
        EXPECT_EQ(GetNodeRateGroup(c.key), c.group);
        EXPECT_EQ(GetNodeGroupTitle(c.key), c.title);
        EXPECT_EQ(GetNodeParentGroup(c.key), c.parent);
    }
}

TEST(MRateKeys, RepeatedTreeKeysGetACounter) {
    UniqueKeys keys;
    const std::string first = MakeRateNodeKey("LONGCODE_A", 4);
    EXPECT_EQ(keys.Make(first), "RLONGCODEP000004");
    // LONGCODE_A and LONGCODE_B both shrink to LONGCODE in group 4, so the second request needs a
    // counter to stay distinct.
    EXPECT_EQ(keys.Make(MakeRateNodeKey("LONGCODE_B", 4)), "RLONGCODEP000004#2");
    EXPECT_EQ(keys.Make(first), "RLONGCODEP000004#3");
    // A key that already looks counted is new here, so it is returned as it is and remembered. The
    // next repeat of the first key must then skip #4 and take #5.
    EXPECT_EQ(keys.Make("RLONGCODEP000004#4"), "RLONGCODEP000004#4");
    EXPECT_EQ(keys.Make(first), "RLONGCODEP000004#5");
    // The counter leaves the group number where it is read.
    EXPECT_EQ(GetNodeRateGroup("RLONGCODEP000004#2"), 4);
    // Clearing forgets the keys handed out, so the plain key is free again.
    keys.Clear();
    EXPECT_EQ(keys.Make(first), first);
}

TEST(MRateKeys, TheUnassignedGroupIsProtectedAndTheRootOnlyAddsGroups) {
    const TreeSelection root = SelectionOf(RootKey, "Root");
    const TreeSelection group = SelectionOf("G000002P000000TDisk", "Disk");
    const TreeSelection unassigned = SelectionOf("G000001P000000TAll unassigned", "All unassigned");
    const TreeSelection code = SelectionOf("RCPU     P000002", "Disk");
    // Same group number 1 as the protected group, with its text in capitals: the code counts as
    // unassigned all the same.
    const TreeSelection unassignedCode = SelectionOf("RCPU     P000001", "ALL UNASSIGNED");
    const TreeSelection none;

    struct Case {
        const char* name;
        TreeSelection selection;
        TreeButtons buttons;
        TreePopup::Menu menu;
        DeleteCommand del;
    };
    // addGroup, removeGroup, title, description, addCode, removeCode, sequence
    const Case cases[] = {
        {"root", root, {true, false, false, false, false, false, true}, TreePopup::GroupOperations,
         DeleteCommand::RemoveRateGroup},
        {"group", group, {false, true, true, true, true, false, true}, TreePopup::GroupOperations,
         DeleteCommand::RemoveRateGroup},
        {"unassigned", unassigned, {false, false, false, false, false, false, true},
         TreePopup::GroupOperations, DeleteCommand::RemoveRateGroup},
        {"code", code, {false, false, false, false, false, true, true}, TreePopup::CodeOperations,
         DeleteCommand::RemoveRateCode},
        {"unassigned code", unassignedCode, {false, false, false, false, false, false, true},
         TreePopup::None, DeleteCommand::RemoveRateCode},
        {"nothing", none, {false, false, false, false, false, false, true}, TreePopup::None,
         DeleteCommand::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeButtons b = ButtonsFor(c.selection);
        EXPECT_EQ(b.addRateGroup, c.buttons.addRateGroup);
        EXPECT_EQ(b.removeRateGroup, c.buttons.removeRateGroup);
        EXPECT_EQ(b.changeTitle, c.buttons.changeTitle);
        EXPECT_EQ(b.changeDescription, c.buttons.changeDescription);
        EXPECT_EQ(b.addRateCode, c.buttons.addRateCode);
        EXPECT_EQ(b.removeRateCode, c.buttons.removeRateCode);
        // Changing the sequence stays possible for each selection, even with nothing selected.
        EXPECT_TRUE(b.changeSequence);
        EXPECT_EQ(PopupFor(c.selection).menu, c.menu);
        // The delete command follows the kind of node: root and protected nodes get a remove
        // command although their remove buttons are off. The command by itself does not say that
        // removal is allowed.
        EXPECT_EQ(DeleteKeyCommand(c.selection), c.del);
    }

    const TreePopup onRoot = PopupFor(root);
    EXPECT_TRUE(onRoot.add);
    EXPECT_FALSE(onRoot.changeTitle || onRoot.separator1 || onRoot.separator2 || onRoot.remove);
    const TreePopup onGroup = PopupFor(group);
    EXPECT_FALSE(onGroup.add);
    EXPECT_TRUE(onGroup.changeTitle && onGroup.changeDescription && onGroup.addRate &&
                onGroup.separator1 && onGroup.separator2 && onGroup.remove);
    // The menu kind is still GroupOperations here, but its entries are all off; an unassigned code
    // gets no menu at all.
    const TreePopup onUnassigned = PopupFor(unassigned);
    EXPECT_FALSE(onUnassigned.add || onUnassigned.changeTitle || onUnassigned.changeDescription ||
                 onUnassigned.separator1 || onUnassigned.addRate || onUnassigned.separator2 ||
                 onUnassigned.remove);
}

TEST(MRateKeys, ADragScrollsWithinFourHundredTwipsOfTheTopAndEightHundredOfTheBottom) {
    // 400 twips are 26.7 pixels, 800 twips 53.3 pixels (15 twips a pixel).
    const int height = 333;  // 4995 twips
    struct Case {
        int y;
        int direction;
    };
    // At the top, 26 * 15 = 390 twips still scrolls and 27 * 15 = 405 does not. At the bottom the
    // limit is 4995 - 800 = 4195, so 279 (4185) rests and 280 (4200) scrolls. Row 0, row 333 and
    // heights outside the tree give 0.
    const Case cases[] = {{0, 0},       {1, -1},      {20, -1},     {26, -1},  {27, 0},
                          {100, 0},     {279, 0},     {280, 1},     {332, 1},  {333, 0},
                          {-5, 0},      {400, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(ScrollDirectionAt(c.y, height), c.direction);
    }
}

}  // namespace
}  // namespace tavo
