// The placeholder search box: its grey text, typing, and a box narrower
// than its text showing that text's beginning.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "foundation/ui/searchbox.h"

namespace {

TEST(PlaceholderBox, ShowsItsBeginningWhenNarrowAndClearsForTyping) {
    QLineEdit box;
    box.resize(50, 24);
    box.show();
    uikit::showPlaceholder(&box, "Device name");
    EXPECT_EQ(box.text(), "Device name");
    // The start is in view ("Devi…"), not the end ("vice name").
    EXPECT_EQ(box.cursorPosition(), 0);
    EXPECT_EQ(uikit::placeholderBoxText(&box, "Device name"), "");
    uikit::enterPlaceholderBox(&box, "Device name");
    EXPECT_EQ(box.text(), "");
    box.setText("东门");
    EXPECT_EQ(uikit::placeholderBoxText(&box, "Device name"), "东门");
    uikit::leavePlaceholderBox(&box, "Device name");
    EXPECT_EQ(box.text(), "东门");
    box.clear();
    uikit::leavePlaceholderBox(&box, "Device name");
    EXPECT_EQ(box.text(), "Device name");
    EXPECT_EQ(box.cursorPosition(), 0);
}

}  // namespace
