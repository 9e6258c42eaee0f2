#include "editor_harness.h"

#include <gtest/gtest.h>

namespace mapedit::testing {
namespace {

TEST(EditorSmoke, StartsOnAnEmptyMapAndPlacesABrick) {
    TEditorHarness editor;
    EXPECT_EQ(editor.Map().MapWidth, 32);
    editor.Hold(StateBit(isRight), 2);
    editor.Hold(StateBit(isButton1));
    EXPECT_EQ(editor.Map().ScrMap(3, 1), 1);
    ASSERT_NE(editor.Map().MapObjects(3, 1), nullptr);
    EXPECT_EQ(editor.Map().MapObjects(3, 1)->X, 64);
}

} // namespace
} // namespace mapedit::testing
