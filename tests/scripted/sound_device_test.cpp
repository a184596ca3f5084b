// The sound device choice and the restart question through the real
// binary: the window, the rewritten "tessarin.ini" with every other setting
// kept, cancels, the two answers, and many visits in a row.
#include "scripted/sound_dialogs.h"
#include "support/many_rounds.h"

namespace {

using namespace sound_dialogs;

class ScriptedSoundDevice : public SoundDialogs {
protected:
    std::string settings() const { return homeFile("tessarin.ini"); }
    // The screen of the restart question: its window over the lower part.
    bool asksToRestart(const host::RgbImage& image) const {
        return lowerTitle(image) == "System settings" &&
               test::readDialogText(image, 200, 275, scheme.dialogText) ==
                   "The settings can only work if you restart Tessarin." &&
               test::readDialogText(image, 200, 320, scheme.dialogText) == "Do you want to restart Tessarin?";
    }
};

TEST_F(ScriptedSoundDevice, TheWindowStandsBelowTheSettingsWindow) {
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + "move 600 400\nwait 0.1\n" +
                 "screenshot device.png\nscreenshot pointer.png --pointer\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage image = shot(r, "device.png");
    auto at = [&](int x, int y) { return test::paletteIndexAt(image, x, y); };
    const Scheme& s = scheme;
    EXPECT_TRUE(inSettingsDialog(image)) << "the settings window stays above";
    EXPECT_EQ(lowerTitle(image), "Sound device");
    test::expectPixels(image, {
        {300, 210, s.desktop, "between the two windows"},
        {576, 300, s.desktop, "right of the window"},
        {300, 396, s.desktop, "below the window"},
        {175, 232, s.dialog, "window corner"},
        {575, 395, s.dialog, "window corner"},
        {500, 300, s.dialog, "window right of the buttons"},
        {177, 234, s.titleBar, "title bar corner"},
        {573, 252, s.titleBar, "title bar corner"},
        {300, 380, s.dialog, "window below Cancel"},
    });
    const struct {
        int top;
        const char* caption;
    } buttons[] = {{275, "PC Speaker"}, {300, "Soundcard"}, {325, "None"}, {350, "Cancel"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(test::readDialogText(image, 210, b.top + 1, s.buttonText), b.caption);
        EXPECT_EQ(at(199, b.top - 1), 0);
        EXPECT_EQ(at(451, b.top + 21), 0);
        EXPECT_EQ(at(200, b.top + 10), s.light);
        EXPECT_EQ(at(450, b.top + 10), s.shadow);
        EXPECT_EQ(at(400, b.top + 15), s.face);
    }
    EXPECT_TRUE(pointerShown(image, shot(r, "pointer.png"), 600, 400));
}

struct Rewrite {
    const char* name;
    std::string before;  // "tessarin.ini"
    const char* choice;  // the button clicked
    std::string after;
};
void PrintTo(const Rewrite& c, std::ostream* out) { *out << c.name; }

class ScriptedRewrite : public ScriptedSoundDevice, public ::testing::WithParamInterface<Rewrite> {};

// The choice stands on a black screen under the restart question; the file
// keeps everything before its first "[sound]" line and after the end of
// that section.
TEST_P(ScriptedRewrite, StoresTheChoiceAndKeepsTheOtherSettings) {
    const Rewrite& c = GetParam();
    drive.settings = c.before;
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + c.choice + "screenshot question.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(settings(), c.after);
    EXPECT_EQ(homeFile("tessarin.ins"), c.after) << "tessarin.ins stays";
    host::RgbImage question = shot(r, "question.png");
    EXPECT_TRUE(asksToRestart(question));
    for (auto [x, y] : {std::pair{300, 15}, {300, 100}, {100, 300}, {600, 300}})
        EXPECT_EQ(test::paletteIndexAt(question, x, y), 0) << x << "," << y;
    // The interpreter's report went with the cleared screen.
    EXPECT_NE(r.textOut.find("file(s) copied"), std::string::npos) << r.textOut;
}

const Scheme kScheme;
const std::string kColours = colourSection(kScheme);
const Rewrite kRewrites[] = {
    {"SpeakerWritesOne", kColours + soundSection("0"), kSpeaker, kColours + soundSection("1")},
    {"CardWritesTwo", kColours + soundSection("0"), kCard, kColours + soundSection("2")},
    {"NoneWritesZero", kColours + soundSection("1"), kNone, kColours + soundSection("0")},
    {"ColoursAfterTheSoundSectionAreKept", "; mine\r\n" + soundSection("0") + kColours + "; the end\r\n", kCard,
     "; mine\r\n" + soundSection("2") + kColours + "; the end\r\n"},
    // A second [sound] section would override the new value at the next start.
    {"ALaterSoundSectionGoes", soundSection("0") + kColours + soundSection("1") + "; kept\r\n", kNone,
     soundSection("0") + kColours + "; kept\r\n"},
    {"ALastLineWithoutItsEndGetsOne", kColours + soundSection("0") + "; no end", kSpeaker,
     kColours + soundSection("1") + "; no end\r\n"},
};
INSTANTIATE_TEST_SUITE_P(SoundDevice, ScriptedRewrite, ::testing::ValuesIn(kRewrites),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ScriptedSoundDevice, WithoutASoundLineTheQuestionFollowsAtOnce) {
    // A header in other letters is no header: no [sound] section at all.
    drive.settings = kColours + "[Sound]\r\n1\r\n[end sound]\r\n";
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + "move 600 400\nwait 0.1\n" +
                 "screenshot question.png\nscreenshot pointer.png --pointer\n" + kNo + "move 600 400\nwait 0.1\n" +
                 "screenshot dialog.png\nscreenshot dialog-pointer.png --pointer\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage question = shot(r, "question.png");
    EXPECT_TRUE(asksToRestart(question));
    EXPECT_TRUE(inSettingsDialog(question)) << "drawn over the settings screen";
    EXPECT_TRUE(pointerShown(question, shot(r, "pointer.png"), 600, 400));
    host::RgbImage dialog = shot(r, "dialog.png");
    EXPECT_TRUE(inSettingsDialog(dialog));
    EXPECT_TRUE(pointerShown(dialog, shot(r, "dialog-pointer.png"), 600, 400));
    EXPECT_EQ(settings(), drive.settings);
    EXPECT_EQ(homeFile("tessarin.ins"), drive.settings);
    EXPECT_EQ(r.textOut.find("copied"), std::string::npos) << "no command was run";
}

TEST_F(ScriptedSoundDevice, CancelAndEscReopenTheSettingsDialogAndChangeNothing) {
    const std::string before = drive.settings;
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + kCancel + "screenshot cancelled.png\n" +
                 kSoundDevice + "key x\nkey esc\nwait 0.3\nscreenshot escaped.png\n" + kSoundDevice +
                 "screenshot third.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    for (const char* name : {"cancelled.png", "escaped.png"}) {
        host::RgbImage image = shot(r, name);
        EXPECT_TRUE(inSettingsDialog(image)) << name;
        // Opened afresh: the device window is gone.
        EXPECT_EQ(test::paletteIndexAt(image, 300, 300), scheme.desktop) << name;
        EXPECT_EQ(iconColour(image), 0) << name;
    }
    EXPECT_EQ(lowerTitle(shot(r, "third.png")), "Sound device");
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(r.textOut, "");
}

TEST_F(ScriptedSoundDevice, TwoCancelsInARowThenAChoice) {
    // Each visit closes the two files the cancelled one left open.
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + kCancel + kSoundDevice + kCancel +
                 kSoundDevice + kSpeaker + "screenshot question.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_TRUE(asksToRestart(shot(r, "question.png")));
    EXPECT_EQ(settings(), kColours + soundSection("1"));
}

TEST_F(ScriptedSoundDevice, YesRestartsTheShellWithTheNewDevice) {
    {
        auto r = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + kSpeaker + kYes +
                     "wait 0.5\nscreenshot loading.png\n" + kAfterStartUp + "screenshot desktop.png\n");
        ASSERT_EQ(r.exitStatus, 0) << r.standardError;
        host::RgbImage loading = shot(r, "loading.png");
        EXPECT_EQ(test::paletteIndexAt(loading, 5, 5), 7) << "the loading panel";
        EXPECT_EQ(test::paletteIndexAt(loading, 20, 15), 12) << "the bar starts again";
        EXPECT_TRUE(onDesktop(shot(r, "desktop.png")));
        // The start-up's line, without the option.
        EXPECT_EQ(marks(), playerLine("dat1.cfg"));
    }
    fs::remove(driveFolder / "marks.txt");
    {
        // Before the question 5.3 s and the click; the start sound about 4 s
        // into the start-up that follows.
        auto r = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + kCard + kYes + "wait 6\n",
                     {"--audio-out", "audio.wav"});
        ASSERT_EQ(r.exitStatus, 0) << r.standardError;
        const std::string wav = test::readWholeFile(r.folder / "audio.wav");
        EXPECT_EQ(loudFrames(wav, 0, 7), 0) << "no sound before the restart";
        EXPECT_NEAR(loudFrames(wav, 7, 13), 0.3 * 44100, 0.05 * 44100);
        EXPECT_EQ(marks(), "");
    }
}

TEST_F(ScriptedSoundDevice, NoReopensTheDialogWithTheFileChangedAndKeysTypedMeanwhileWait) {
    // Keys and a click beside the buttons do not answer the question; the
    // Esc typed then closes the dialog that "No" opens.
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + kNone +
                 "key x\nkey esc\nwait 0.3\nclick 350 300\nwait 0.3\nscreenshot waiting.png\n" + kNo +
                 "wait 0.3\nscreenshot after.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_TRUE(asksToRestart(shot(r, "waiting.png")));
    EXPECT_TRUE(onDesktop(shot(r, "after.png")));
    EXPECT_EQ(settings(), kColours + soundSection("0"));

    auto plain = run(std::string(kAfterStartUp) + kOpenDialog + kSoundDevice + kCard + kNo +
                     "move 600 400\nwait 0.1\nscreenshot dialog.png\nscreenshot pointer.png --pointer\n");
    ASSERT_EQ(plain.exitStatus, 0) << plain.standardError;
    host::RgbImage dialog = shot(plain, "dialog.png");
    EXPECT_TRUE(inSettingsDialog(dialog));
    EXPECT_EQ(test::paletteIndexAt(dialog, 300, 300), scheme.desktop);
    EXPECT_TRUE(pointerShown(dialog, shot(plain, "pointer.png"), 600, 400));
    EXPECT_EQ(settings(), kColours + soundSection("2"));
    EXPECT_EQ(marks(), "") << "the new device waits for the next start";
}

TEST_F(ScriptedSoundDevice, ManyVisitsAndCancelsLeaveNoTrace) {
    // Each round goes from the settings dialog to the device choice and back
    // by its cancel button; a round that changes nothing is two presses
    // beside the dialog's buttons. A black desktop leaves the whole-screen
    // fill of a round nothing to do; a [sound] section first leaves one line
    // to copy.
    scheme.desktop = 0;
    drive.settings = soundSection("0") + colourSection(scheme);
    writeDrive();
    const test::RoundsScript script{
        std::string(kAfterStartUp) + kOpenDialog,
        [](int, bool changesScreen) {
            return changesScreen ? test::quickClick(300, 135) + test::quickClick(300, 360)
                                 : test::quickClick(300, 180) + test::quickClick(300, 180);
        },
        std::string("wait 0.3\nscreenshot end.png\n") + kSoundDevice + "screenshot device.png\n"};
    const test::RoundsRuns runs = test::runManyRounds(driveFolder, script);
    EXPECT_TRUE(test::leftNoTrace(runs));
    EXPECT_TRUE(inSettingsDialog(shot(runs.many, "end.png")));
    EXPECT_EQ(lowerTitle(shot(runs.many, "device.png")), "Sound device");
    EXPECT_EQ(settings(), drive.settings);
}

}  // namespace
