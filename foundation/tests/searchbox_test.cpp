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

// A placeholder longer than what the box takes shows whole, never counts as
// typed text, and the box takes no more than its own length once entered.
TEST(PlaceholderBox, LongerThanTheBoxTakesItShowsWholeAndIsNoText) {
    QLineEdit box;
    box.setMaxLength(10);
    uikit::showPlaceholder(&box, "Please input");
    EXPECT_EQ(box.text(), "Please input");
    EXPECT_EQ(uikit::placeholderBoxText(&box, "Please input"), "");
    uikit::leavePlaceholderBox(&box, "Please input");
    uikit::showPlaceholder(&box, "Please input");
    uikit::enterPlaceholderBox(&box, "Please input");
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(box.maxLength(), 10);
    box.insert("123456789012");
    EXPECT_EQ(box.text(), "1234567890");
    // A value set over the placeholder: the length holds again on entering.
    box.clear();
    uikit::leavePlaceholderBox(&box, "Please input");
    box.setText("12345");
    uikit::enterPlaceholderBox(&box, "Please input");
    EXPECT_EQ(box.text(), "12345");
    EXPECT_EQ(box.maxLength(), 10);
}

}  // namespace
