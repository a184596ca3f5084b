// The machine's front for hosts: input reaches the keyboard buffer and the
// mouse driver, a wait for input can see it arrive, and the frame shows the
// display and the pointer as the driver has them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "machine/machine.h"

namespace {

using machine::MouseButton;

TEST(HostFrontTest, InputReachesTheDevicesAndMovesTheInputGeneration) {
    struct Case {
        const char* what;
        std::function<void(machine::Machine&)> act;
        bool moves;
    };
    const Case cases[] = {
        {"key", [](machine::Machine& m) { m.pressKey({'a', 0x1E}); }, true},
        {"Ctrl+Break", [](machine::Machine& m) { m.pressCtrlBreak(); }, true},
        {"pointer moved", [](machine::Machine& m) { m.movePointer(10, 20); }, true},
        {"pointer where it is", [](machine::Machine& m) { m.movePointer(320, 240); }, false},
        {"left pressed", [](machine::Machine& m) { m.pressButton(MouseButton::Left); }, true},
        {"right released while up", [](machine::Machine& m) { m.releaseButton(MouseButton::Right); }, false},
        {"quit", [](machine::Machine& m) { m.requestQuit(); }, true},
        {"picture drawn", [](machine::Machine& m) { m.vga.setCell(0, 0, {'x', 7}); }, false},
    };
    for (const Case& c : cases) {
        machine::Machine m;
        const std::uint64_t before = m.inputGeneration();
        c.act(m);
        EXPECT_EQ(m.inputGeneration() != before, c.moves) << c.what;
    }

    // A second request while the first stands is no news to a waiting host.
    machine::Machine m;
    m.requestQuit();
    const std::uint64_t afterFirst = m.inputGeneration();
    m.requestQuit();
    EXPECT_EQ(m.inputGeneration(), afterFirst);
    EXPECT_TRUE(m.quitRequested());
    m.clearQuitRequest();
    m.requestQuit();
    EXPECT_NE(m.inputGeneration(), afterFirst);
}

TEST(HostFrontTest, ButtonsArePressedAndReleasedOneByOne) {
    machine::Machine m;
    m.pressButton(MouseButton::Right);
    m.pressButton(MouseButton::Left);
    EXPECT_EQ(m.mouse.buttons(), 3);
    m.releaseButton(MouseButton::Right);
    EXPECT_EQ(m.mouse.buttons(), 1);
    m.pressKey({0, 0x3B});
    ASSERT_FALSE(m.keyboard.empty());
    EXPECT_EQ(m.keyboard.take().scanCode, 0x3B);
}

TEST(HostFrontTest, TheFrameShowsTheDisplayAndThePointerAsTheDriverHasThem) {
    machine::Machine m;
    machine::Frame text = m.frame();
    EXPECT_EQ(text.mode, machine::VideoMode::Text80x25);
    EXPECT_EQ(text.width, 640);
    EXPECT_EQ(text.height, 400);
    EXPECT_EQ(text.cells.size(), 80u * 25);
    EXPECT_EQ(text.palette.size(), 16u);
    EXPECT_EQ(text.characterSet.size(), 256u * 16);
    // The driver starts with its pointer hidden once.
    EXPECT_FALSE(text.pointer.visible);

    m.vga.setMode(machine::VideoMode::Graphics640x480);
    m.vga.setPixel(5, 1, 9);
    machine::RegisterSet show;
    show.ax = 1;
    m.mouse.handleInterrupt(show);
    m.movePointer(700, -3);
    const machine::Frame graphics = m.frame();
    EXPECT_NE(graphics.generation, text.generation);
    ASSERT_EQ(graphics.pixels.size(), 640u * 480);
    EXPECT_EQ(graphics.pixels[640 + 5], 9);
    EXPECT_TRUE(graphics.pointer.visible);
    EXPECT_EQ(graphics.pointer.x, 639);
    EXPECT_EQ(graphics.pointer.y, 0);
    ASSERT_NE(graphics.pointer.shape, nullptr);
    EXPECT_EQ(graphics.pointer.shape->dot(0, 0), machine::PointerDot::Edge);
    EXPECT_EQ(graphics.pointer.shape->dot(1, 2), machine::PointerDot::Body);
    EXPECT_EQ(graphics.pointer.shape->dot(11, 0), machine::PointerDot::Clear);

    // Moving the pointer is not a change of the picture.
    m.movePointer(100, 100);
    EXPECT_EQ(m.frame().generation, graphics.generation);
}

}  // namespace
