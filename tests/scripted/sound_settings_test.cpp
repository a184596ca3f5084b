// The sound settings dialog through the real binary: its layout, the two
// ways in and out, and the play buttons on each sound device.
#include "scripted/sound_dialogs.h"

namespace {

using namespace sound_dialogs;

// Adds nothing to its base: the empty class only gives these tests their own suite name, while the
// helpers and script snippets come from SoundDialogs and the sound_dialogs namespace.
class ScriptedSoundSettings : public SoundDialogs {};

TEST_F(ScriptedSoundSettings, Layout) {
    // The pointer is moved to 600,400, clear of the window and of every point sampled below, so it
    // cannot cover a pixel under test.
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + "move 600 400\nwait 0.1\nscreenshot dialog.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage image = shot(r, "dialog.png");
    auto at = [&](int x, int y) { return test::paletteIndexAt(image, x, y); };
    const Scheme& s = scheme;
    // Neighbouring points on either side of an edge pin the geometry: desktop at x 174 and 476
    // with dialog colour at 175 and 475, and the same at y 31/32 and 195/196, fix the window at x
    // 175 to 475 and y 32 to 195.
    test::expectPixels(image, {
        {0, 0, s.desktop, "background, where the title bar was"},
        {300, 300, s.desktop, "background, where the links were"},
        {50, 465, s.desktop, "background, where the Start button was"},
        {174, 100, s.desktop, "left of the window"},
        {476, 100, s.desktop, "right of the window"},
        {300, 31, s.desktop, "above the window"},
        {300, 196, s.desktop, "below the window"},
        {175, 32, s.dialog, "window corner"},
        {475, 195, s.dialog, "window corner"},
        {176, 40, s.dialog, "window left of the title bar"},
        {474, 40, s.dialog, "window right of the title bar"},
        {300, 53, s.dialog, "window below the title bar"},
        {177, 34, s.titleBar, "title bar corner"},
        {473, 52, s.titleBar, "title bar corner"},
        {374, 74, 0, "outline of the start sound's play button"},
        {396, 96, 0, "outline of the start sound's play button"},
        {375, 85, s.light, "left edge of a small button"},
        {395, 85, s.shadow, "right edge of a small button"},
        {378, 78, s.face, "face of a small button, beside its icon"},
        {421, 121, 0, "outline of the quit sound's square button"},
        {199, 124, 0, "Sound device outline"},
        {451, 146, 0, "Sound device outline"},
        {200, 135, s.light, "Sound device left edge"},
        {450, 135, s.shadow, "Sound device right edge"},
        {300, 142, s.face, "Sound device face"},
        {199, 149, 0, "OK outline"},
        {251, 171, 0, "OK outline"},
        {240, 167, s.face, "OK face"},
        {300, 160, s.dialog, "window right of OK"},
    });

    EXPECT_EQ(test::readDialogText(image, 180, 34, s.titleText, test::ColumnGap::Title), "Sound settings");
    EXPECT_EQ(test::readDialogText(image, 210, 77, s.dialogText), "Starting Tessarin");
    EXPECT_EQ(test::readDialogText(image, 210, 102, s.dialogText), "Quiting Tessarin");
    // Captions at x = left + width / 5 + captionDx, y = top + 20 / 3 - 6.
    EXPECT_EQ(test::readDialogText(image, 210, 126, s.buttonText), "Sound device");
    // OK repeats the Sound device button 25 rows lower: the outline goes from y 124 to 149 and the
    // caption from 126 to 151.
    EXPECT_EQ(test::readDialogText(image, 205, 151, s.buttonText), "OK");
    // Black triangles in the left cells, black squares in the right ones.
    EXPECT_EQ(iconColour(image), 0);
    // Each top is the first row inside a button's outline: the outline at y 74 gives 75, and the
    // second row of buttons is 25 lower.
    for (int top : {75, 100}) {
        EXPECT_EQ(at(380, top + 5), 0) << "triangle corner";
        EXPECT_EQ(at(383, top + 10), 0) << "inside the triangle";
        // Just below the upper corner but 9 pixels to the right, where a square as wide as the
        // neighbouring icon would be black; face colour here shows the triangle's slope.
        EXPECT_EQ(at(389, top + 6), s.face) << "beside the triangle";
        EXPECT_EQ(at(405, top + 5), 0) << "square corner";
        EXPECT_EQ(at(415, top + 15), 0) << "square corner";
        EXPECT_EQ(at(404, top + 10), s.face) << "beside the square";
    }
}

TEST_F(ScriptedSoundSettings, TheMenuEntryOpensTheSameDialogAsTheKey) {
    auto byKey = run(std::string(kAfterStartUp) + kOpenDialog + "screenshot dialog.png\n");
    auto byMenu = run(std::string(kAfterStartUp) + "click 50 465\nwait 0.3\nclick 50 390\nwait 0.3\n" +
                      "screenshot dialog.png\n");
    ASSERT_EQ(byKey.exitStatus, 0) << byKey.standardError;
    ASSERT_EQ(byMenu.exitStatus, 0) << byMenu.standardError;
    host::RgbImage key = shot(byKey, "dialog.png"), menu = shot(byMenu, "dialog.png");
    // Needed beside the comparison below, since two runs that both failed to open the dialog could
    // also give equal screens.
    EXPECT_TRUE(inSettingsDialog(key));
    // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel bytes of both
    // images.
    EXPECT_TRUE(key.rgb == menu.rgb) << "the two screens differ";
}

TEST_F(ScriptedSoundSettings, OkAndEscLeadBackToTheDesktopOtherKeysAreIgnored) {
    // Each way out gets its own run from start-up, so the second cannot depend on what the first
    // left behind.
    for (const char* leave : {kOk, "key esc\nwait 0.3\n"}) {
        SCOPED_TRACE(leave);
        auto r = run(std::string(kAfterStartUp) + kOpenDialog + "key x\nkey G\nkey g\nkey o\nwait 0.3\n" +
                     "screenshot still.png\n" + leave + "screenshot desktop.png\n" + kOpenDialog +
                     "screenshot again.png\n");
        ASSERT_EQ(r.exitStatus, 0) << r.standardError;
        EXPECT_TRUE(inSettingsDialog(shot(r, "still.png")));
        EXPECT_TRUE(onDesktop(shot(r, "desktop.png")));
        // Opening the dialog a second time shows that leaving it returned control to a working
        // desktop, not just to a desktop picture.
        EXPECT_TRUE(inSettingsDialog(shot(r, "again.png")));
    }
}

TEST_F(ScriptedSoundSettings, ThePlayButtonsRunTheSpeakerPlayerWithTheSoundsOption) {
    setDevice("1");
    // The start sound is pressed again after the quit sound to show that a button can be used more
    // than once.
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kPlayStart + "wait 0.3\n" + kPlayQuit + "wait 0.3\n" +
                 kPlayStart + "wait 0.3\nscreenshot after.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    // The start-up gives the player the start sound without the option.
    EXPECT_EQ(marks(), playerLine("dat1.cfg") + playerLine("dat1.cfg /s:60") + playerLine("dat2.cfg /s:80") +
                           playerLine("dat1.cfg /s:60"));
    host::RgbImage after = shot(r, "after.png");
    EXPECT_TRUE(inSettingsDialog(after));
    EXPECT_EQ(iconColour(after), 0);
}

TEST_F(ScriptedSoundSettings, OnTheCardTheIconsTurnLightRedWhileTheSoundPlays) {
    setDevice("2");
    // The press on the quit sound's button ends at 5.4 s; its 0.5 s of
    // 880 Hz follow, then nothing until the start sound's 0.3 s of 440 Hz
    // from 6.6 s.
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kPlayQuit + "wait 0.1\nscreenshot busy.png\n" +
                     "wait 0.9\nscreenshot done.png\n" + kPlayStart + "wait 1\n",
                 {"--audio-out", "audio.wav"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    // Taken about 0.1 s after the press, well within the 0.5 s sound.
    EXPECT_EQ(iconColour(shot(r, "busy.png")), 12);
    host::RgbImage done = shot(r, "done.png");
    EXPECT_EQ(iconColour(done), 0);
    EXPECT_TRUE(inSettingsDialog(done));

    const std::string wav = test::readWholeFile(r.folder / "audio.wav");
    // The span leaves a margin around the sound, which lasts from about 5.4 to 5.9 s; 0.5 s is
    // 22050 frames, give or take 2205.
    EXPECT_NEAR(loudFrames(wav, 5.3, 6.1), 0.5 * 44100, 0.05 * 44100);
    // The pitch is measured strictly inside the sound, so the silence around it does not distort
    // the result.
    EXPECT_NEAR(pitchHz(wav, 5.5, 5.8), 880, 20);
    EXPECT_EQ(loudFrames(wav, 6.1, 6.5), 0);
    EXPECT_NEAR(loudFrames(wav, 6.5, 7.3), 0.3 * 44100, 0.05 * 44100);
    EXPECT_NEAR(pitchHz(wav, 6.65, 6.85), 440, 30);
    // With device 2 the player program is not run at all, neither at start-up nor by the buttons.
    EXPECT_EQ(marks(), "");
}

TEST_F(ScriptedSoundSettings, WithoutASoundDeviceThePlayButtonsPlayNothing) {
    // No setDevice call here: the drive keeps the fixture's default settings.
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kPlayStart + kPlayQuit + "wait 0.3\n" +
                     "screenshot after.png\n",
                 {"--audio-out", "audio.wav"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    const std::string wav = test::readWholeFile(r.folder / "audio.wav");
    // The span begins at 0, so it also covers start-up, where the start sound has to stay silent
    // too.
    EXPECT_EQ(loudFrames(wav, 0, 10), 0);
    // A silent recording alone would not show whether the external player had been started.
    EXPECT_EQ(marks(), "");
    host::RgbImage after = shot(r, "after.png");
    EXPECT_TRUE(inSettingsDialog(after));
    EXPECT_EQ(iconColour(after), 0);
}

}  // namespace
