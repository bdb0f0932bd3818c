// Wizard radios clicked with the mouse, as a hand clicks them: real input through SendInput,
// which needs an X display of the scenario's own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>

#include "tests/tools/win/ui_driver.h"

// A click of the left button on the radio's circle, as a hand gives it: the pointer there, the
// button down and up again.
inline void ClickWithMouse(HWND radio) {
    ASSERT_TRUE(radio && IsShown(radio) && IsWindowEnabled(radio));
    RECT r;
    GetClientRect(radio, &r);
    const POINT at = ClientToScreenPoint(radio, 6, (r.bottom - r.top) / 2);
    ASSERT_TRUE(MouseTo(at));
    // WindowFromPoint of another process does not hit-test, so the step tabs over the page
    // would stand for the radio: where the press lands shows in the capture it takes.
    ASSERT_TRUE(WaitUntil(
        [&] {
            POINT p;
            return GetCursorPos(&p) && p.x == at.x && p.y == at.y;
        },
        5000));
    ASSERT_TRUE(LeftButton(at, true));
    // The press has been taken (the radio holds the capture) before the button goes up.
    ASSERT_TRUE(WaitUntil([&] { return CaptureOnThreadOf(radio) == radio; }, 5000)) << "the press did not reach the radio \"" << WindowText(radio) << "\"";
    ASSERT_TRUE(LeftButton(at, false));
}

inline bool IsChecked(HWND radio) { return SendMessageA(radio, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Clicks each radio in turn: it alone of the group is checked once the click has been taken.
inline void ClickEach(std::initializer_list<HWND> order, std::initializer_list<HWND> group) {
    for (HWND radio : order) {
        ClickWithMouse(radio);
        EXPECT_TRUE(WaitUntil([&] { return IsChecked(radio); }, 5000)) << WindowText(radio) << " not selected";
        for (HWND other : group) {
            if (other == radio) continue;
            EXPECT_FALSE(IsChecked(other)) << WindowText(other) << " still selected";
        }
    }
}
