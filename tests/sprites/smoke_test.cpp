/*
 * Runs one short editor session through the harness: move right, press button 1, then expect code
 * 1 and an object in cell (3, 1).
 */
#include "editor_harness.h"

#include <gtest/gtest.h>

namespace mapedit::testing {
namespace {

TEST(EditorSmoke, StartsOnAnEmptyMapAndPlacesABrick) {
    TEditorHarness editor;
    EXPECT_EQ(editor.Map().MapWidth, 32);
    editor.Hold(StateBit(isRight), 2);
    editor.Hold(StateBit(isButton1));
    EXPECT_EQ(editor.Map().Code(3, 1), 1);
    ASSERT_NE(editor.Map().MapObject(3, 1), nullptr);
    EXPECT_EQ(editor.Map().MapObject(3, 1)->X, 64);
}

} // namespace
} // namespace mapedit::testing
