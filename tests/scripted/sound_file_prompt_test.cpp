// The sound name prompt through the real binary: the panel, the answers, a
// confirmed name that replaces the start or quit sound, and names that
// change nothing.
#include <set>

#include "scripted/sound_dialogs.h"

namespace {

using namespace sound_dialogs;

constexpr const char* kQuestion = "Is this OK Yes/No/Cancel (Y/N/C)? ";

class ScriptedSoundPrompt : public SoundDialogs {
protected:
    // How often the panel asked for a name.
    static int askings(const std::string& textOut) {
        int count = 0;
        const std::string field = std::string(31, ' ') + ".WAV";
        for (std::size_t at = textOut.find(field); at != std::string::npos; at = textOut.find(field, at + 1))
            ++count;
        return count;
    }
    bool asksToRestart(const host::RgbImage& image) const { return lowerTitle(image) == "System settings"; }
    // The panel's area painted in the desktop colour, as a cancel leaves it.
    bool panelWiped(const host::RgbImage& image) const {
        for (auto [x, y] : {std::pair{175, 232}, {575, 395}, {300, 240}, {300, 300}, {500, 380}})
            if (test::paletteIndexAt(image, x, y) != scheme.desktop) return false;
        return true;
    }
};

TEST_F(ScriptedSoundPrompt, ThePanelAndItsTwoQuestions) {
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kChooseQuit + "wait 0.3\nscreenshot panel.png\n" +
                 "type bell\nwait 0.1\nscreenshot name.png\nkey enter\nwait 0.1\nscreenshot question.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    host::RgbImage panel = shot(r, "panel.png");
    auto at = [&](const host::RgbImage& image, int x, int y) { return test::paletteIndexAt(image, x, y); };
    EXPECT_TRUE(inSettingsDialog(panel)) << "the dialog stays above";
    EXPECT_EQ(lowerTitle(panel), "Quiting Tessarin");
    EXPECT_EQ(at(panel, 175, 232), 0);
    EXPECT_EQ(at(panel, 575, 395), 0);
    EXPECT_EQ(at(panel, 300, 350), 0);
    EXPECT_EQ(at(panel, 177, 234), scheme.titleBar);
    EXPECT_EQ(at(panel, 573, 252), scheme.titleBar);
    EXPECT_EQ(at(panel, 300, 396), scheme.desktop);
    // ".WAV" in columns 54 to 57 of row 17 (x 424-455, y 256-271); the
    // first asking prints it in the graphics mode's text colour, white.
    auto inked = [&](const host::RgbImage& image, int x0, int y0, int colour) {
        int count = 0;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 8; ++x) count += at(image, x, y) == colour;
        return count;
    };
    EXPECT_GT(inked(panel, 424, 256, 15), 0);
    EXPECT_GT(inked(panel, 448, 256, 15), 0);
    EXPECT_EQ(inked(panel, 416, 256, 15), 0) << "the cell before the extension is blank";
    EXPECT_EQ(inked(panel, 456, 256, 15), 0) << "the cell after it too";
    // The name is echoed in colour 5 from column 23 (x 176).
    host::RgbImage name = shot(r, "name.png");
    for (int cell = 0; cell < 4; ++cell) EXPECT_GT(inked(name, 176 + 8 * cell, 256, 5), 0) << cell;
    EXPECT_EQ(inked(name, 208, 256, 5), 0);
    // The question on row 18 from column 23.
    host::RgbImage question = shot(r, "question.png");
    EXPECT_GT(inked(question, 176, 272, 5), 0);
    EXPECT_EQ(inked(question, 168, 272, 5), 0);
    EXPECT_EQ(r.textOut, std::string(31, ' ') + ".WAV\nbell\n" + std::string(35, ' ') + kQuestion);
}

struct Answers {
    const char* name;
    const char* keys;     // after the prompt opened
    int askings;          // of the name
    bool confirmed;       // else cancelled
};
void PrintTo(const Answers& a, std::ostream* out) { *out << a.name; }

class ScriptedAnswers : public ScriptedSoundPrompt, public ::testing::WithParamInterface<Answers> {};

// Only the single letters y, Y, c and C end the prompt; with an empty name
// a confirmation changes no file.
TEST_P(ScriptedAnswers, DecideTheOutcome) {
    const Answers& a = GetParam();
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kChooseStart + "wait 0.3\n" + a.keys +
                 "wait 0.3\nscreenshot after.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_EQ(askings(r.textOut), a.askings) << r.textOut;
    host::RgbImage after = shot(r, "after.png");
    if (a.confirmed) {
        EXPECT_TRUE(asksToRestart(after));
    } else {
        EXPECT_TRUE(panelWiped(after));
        EXPECT_TRUE(inSettingsDialog(after));
        EXPECT_EQ(iconColour(after), 0);
    }
    EXPECT_EQ(homeFile("dat1.cfg"), startSound);
    EXPECT_EQ(homeFile("dat2.cfg"), quitSound);
}

const Answers kAnswers[] = {
    {"LowerY", "key enter\ntype y\nkey enter\n", 1, true},
    {"UpperY", "key enter\ntype Y\nkey enter\n", 1, true},
    {"LowerC", "type bell\nkey enter\ntype c\nkey enter\n", 1, false},
    {"UpperC", "type bell\nkey enter\ntype C\nkey enter\n", 1, false},
    {"NThenC", "type bell\nkey enter\ntype n\nkey enter\nkey enter\ntype C\nkey enter\n", 2, false},
    {"YesInFullAsksAgain", "key enter\ntype yes\nkey enter\nkey enter\ntype c\nkey enter\n", 2, false},
    {"AnEmptyAnswerAsksAgain", "key enter\nkey enter\nkey enter\ntype y\nkey enter\n", 2, true},
    {"BlanksAroundTheLetterAreDropped", "key enter\ntype   y  \nkey enter\n", 1, true},
};
INSTANTIATE_TEST_SUITE_P(SoundPrompt, ScriptedAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ScriptedSoundPrompt, ACommaIsRefusedAndTheBarsWipeWhatTheInputLeft) {
    // "Redo from start" on a line of its own, the same question again at the
    // next row's start; the confirmation's bars cover rows 19 and 20.
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kChooseStart + "wait 0.3\n" +
                 "type a,b\nkey enter\nkey enter\ntype y,n\nkey enter\nwait 0.1\nscreenshot redo.png\n" +
                 "type y\nkey enter\nwait 0.3\nscreenshot after.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    // The text capture writes the solid block as UTF-8.
    std::string bar;
    for (int i = 0; i < 51; ++i) bar += "\u2588";
    EXPECT_EQ(r.textOut, std::string(31, ' ') + ".WAV\na,b\nRedo from start\n\n" + std::string(35, ' ') + kQuestion +
                             "y,n\nRedo from start\n" + kQuestion + "y\n" + bar + "\n" + bar + "\n");
    host::RgbImage redo = shot(r, "redo.png");
    int ink = 0;
    for (int y = 288; y < 320; ++y)
        for (int x = 0; x < 120; ++x) ink += test::paletteIndexAt(redo, x, y) == 5;
    EXPECT_GT(ink, 0) << "Redo from start and the question again, left on rows 19 and 20";

    host::RgbImage after = shot(r, "after.png");
    EXPECT_TRUE(asksToRestart(after));
    for (int y = 288; y < 320; ++y)
        for (int x = 0; x < 175; ++x)
            ASSERT_EQ(test::paletteIndexAt(after, x, y), scheme.desktop) << x << "," << y;
}

struct Chosen {
    const char* name;
    const char* button;
    const char* typed;
    const char* replaced;  // the file the new sound takes the place of
    const char* kept;
};
void PrintTo(const Chosen& c, std::ostream* out) { *out << c.name; }

class ScriptedChosen : public ScriptedSoundPrompt, public ::testing::WithParamInterface<Chosen> {};

// The typed name is the WAV file HomeDir + name + ".WAV", found in any case.
TEST_P(ScriptedChosen, ANewSoundTakesThePlaceOfTheEventSound) {
    const Chosen& c = GetParam();
    const std::string bell = test::waveFile({}, test::sineSamples(660, 11025, 0.4));
    extraFiles = {{"BELL.WAV", bell}};
    const std::string before = homeFile(c.kept);
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + c.button + "wait 0.3\ntype " + c.typed +
                 "\nkey enter\ntype y\nkey enter\nwait 0.3\nscreenshot question.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_TRUE(asksToRestart(shot(r, "question.png")));
    EXPECT_EQ(homeFile(c.replaced), bell);
    EXPECT_EQ(homeFile(c.kept), std::string(c.kept) == "dat1.cfg" ? startSound : quitSound);
    EXPECT_EQ(homeFile("BELL.WAV"), bell);
    // Nothing but the two settings files and the sound files is left behind.
    for (const auto& entry : fs::directory_iterator(home()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

const Chosen kChosen[] = {
    {"StartSound", kChooseStart, "bell", "dat1.cfg", "dat2.cfg"},
    {"QuitSoundInCapitals", kChooseQuit, "BELL", "dat2.cfg", "dat1.cfg"},
    {"QuitSoundMixedCase", kChooseQuit, "Bell", "dat2.cfg", "dat1.cfg"},
};
INSTANTIATE_TEST_SUITE_P(SoundPrompt, ScriptedChosen, ::testing::ValuesIn(kChosen),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ScriptedSoundPrompt, TheNewStartSoundIsHeardAfterTheRestart) {
    setDevice("2");
    extraFiles = {{"bell.wav", test::waveFile({}, test::sineSamples(660, 11025, 0.4))}};
    // The first start sound (440 Hz) plays about 4 s in; the question is
    // answered near 6.5 s, and the new one plays about 4 s later.
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kChooseStart +
                     "wait 0.3\ntype bell\nkey enter\ntype y\nkey enter\nwait 0.3\n" + kYes + "wait 6\n" +
                     "screenshot desktop.png\n",
                 {"--audio-out", "audio.wav"});
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_TRUE(onDesktop(shot(r, "desktop.png")));
    const std::string wav = test::readWholeFile(r.folder / "audio.wav");
    auto soundFrom = [&](double from, double to) {
        double first = -1, last = -1;
        for (double t = from; t < to; t += 0.01)
            if (loudFrames(wav, t, t + 0.01) > 200) {
                if (first < 0) first = t;
                last = t;
            }
        return std::pair{first, last};
    };
    auto [oldStart, oldEnd] = soundFrom(0, 6.5);
    ASSERT_GE(oldStart, 0);
    EXPECT_NEAR(oldEnd - oldStart, 0.3, 0.05);
    EXPECT_NEAR(pitchHz(wav, oldStart + 0.05, oldEnd - 0.05), 440, 30);
    auto [newStart, newEnd] = soundFrom(6.5, 14);
    ASSERT_GE(newStart, 0);
    EXPECT_NEAR(newEnd - newStart, 0.4, 0.05);
    EXPECT_NEAR(pitchHz(wav, newStart + 0.05, newEnd - 0.05), 660, 30);
}

struct Refused {
    const char* name;
    const char* typed;
    const char* message;
};
void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }

class ScriptedRefused : public ScriptedSoundPrompt, public ::testing::WithParamInterface<Refused> {};

// The panel names the file and says why from row 21 on, waits for a key
// and asks again; no file changes and none is made.
TEST_P(ScriptedRefused, ANameThatIsNoPlayableSoundChangesNothing) {
    const Refused& c = GetParam();
    test::WaveFields sixteenBits;
    sixteenBits.bitsPerSample = 16;
    sixteenBits.bytesPerSecond = 22050;
    test::WaveFields tooSlow;  // no time constant the card can take
    tooSlow.sampleRate = 3000;
    tooSlow.bytesPerSecond = 3000;
    extraFiles = {{"WORDS.WAV", "These are words, not sound.\r\n"},
                  {"DEEP.WAV", test::waveFile(sixteenBits, std::string(4410, '\0'))},
                  {"SLOW.WAV", test::waveFile(tooSlow, std::string(1000, '\x80'))},
                  {"BELL.WAV", test::waveFile({}, test::sineSamples(660, 11025, 0.4))}};
    // A FIFO is no sound, and reading it would hold the shell.
    writeDrive();
    ASSERT_EQ(mkfifo((home() / "PIPE.WAV").c_str(), 0600), 0);
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kChooseStart + "wait 0.3\ntype " + c.typed +
                 "\nkey enter\ntype y\nkey enter\nwait 2\nscreenshot message.png\nkey x\nwait 0.3\n" +
                 "screenshot again.png\nkey enter\ntype c\nkey enter\nwait 0.3\nscreenshot after.png\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_NE(r.textOut.find(std::string(c.message) + "Press a key to try again."), std::string::npos) << r.textOut;
    EXPECT_EQ(r.standardError, "");
    EXPECT_EQ(askings(r.textOut), 2);
    // The message in the panel, inside its two rows (y 320-351, from x 176).
    host::RgbImage message = shot(r, "message.png");
    int ink = 0;
    for (int y = 320; y < 352; ++y)
        for (int x = 176; x < 576; ++x) ink += test::paletteIndexAt(message, x, y) == 5;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(lowerTitle(message), "Starting Tessarin");
    // Asked again from a fresh panel, which covers the message.
    host::RgbImage again = shot(r, "again.png");
    EXPECT_EQ(lowerTitle(again), "Starting Tessarin");
    for (int y = 320; y < 352; ++y)
        for (int x = 176; x < 576; ++x) ASSERT_EQ(test::paletteIndexAt(again, x, y), 0) << x << "," << y;
    EXPECT_TRUE(panelWiped(shot(r, "after.png")));

    EXPECT_EQ(homeFile("dat1.cfg"), startSound);
    EXPECT_EQ(homeFile("dat2.cfg"), quitSound);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(home())) names.insert(entry.path().filename().string());
    const std::set<std::string> expected = {"BELL.WAV",   "DEEP.WAV", "PIPE.WAV", "Plume.qbf",    "SLOW.WAV",
                                            "WORDS.WAV",  "dat1.cfg", "dat2.cfg", "desktop",      "impact.qbf",
                                            "pc",         "tessarin.ini", "tsx.ini"};
    EXPECT_EQ(names, expected);
}

// Each message names the file, then says why.
const Refused kRefused[] = {
    {"Missing", "nothing", "nothing.WAVThere is no sound file of that name."},
    {"NotAWaveFile", "words", "words.WAVThat file is not an 8-bit WAV sound."},
    {"SixteenBits", "deep", "deep.WAVThat file is not an 8-bit WAV sound."},
    {"ARateTheCardCannotPlay", "slow", "slow.WAVThe card cannot play its rate, 3000 Hz;it plays mono at 3899 to 1999999 Hz."},
    {"AFifo", "pipe", "pipe.WAVThat file is not an 8-bit WAV sound."},
    // Only the installation folder's own files count.
    {"APathOfItsOwn", "..\\TESSARIN\\BELL", "..\\TESSARIN\\BELL.WAVThere is no sound file of that name."},
    {"TheExtensionTypedToo", "bell.wav", "bell.wav.WAVThere is no sound file of that name."},
};
INSTANTIATE_TEST_SUITE_P(SoundPrompt, ScriptedRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The script types as fast as the keyboard buffer (15 keys) takes them:
// a name longer than the buffer arrives whole, and the Enter after it too.
TEST_F(ScriptedSoundPrompt, ANameLongerThanTheKeyboardBufferArrivesWhole) {
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123";
    auto r = run(std::string(kAfterStartUp) + kOpenDialog + kChooseStart + "wait 0.3\ntype " + name +
                 "\nkey enter\nkey c\nkey enter\nwait 0.5\n");
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    EXPECT_NE(r.textOut.find("\n" + name + "\n"), std::string::npos) << r.textOut;
    EXPECT_NE(r.textOut.find("(Y/N/C)? c\n"), std::string::npos) << r.textOut;
    EXPECT_EQ(askings(r.textOut), 1) << "the answer c was taken";
}

TEST_F(ScriptedSoundPrompt, ThePointerStaysVisibleThroughPromptQuestionAndDialog) {
    // Three rounds of prompt, confirmation, question and "No"; then a cancel.
    std::string script = std::string(kAfterStartUp) + kOpenDialog;
    for (int round = 0; round < 3; ++round)
        script += std::string(kChooseStart) + "wait 0.3\nkey enter\ntype y\nkey enter\nwait 0.3\n" + kNo;
    script += std::string("move 600 400\nwait 0.1\nscreenshot dialog.png\nscreenshot dialog-pointer.png --pointer\n") +
              kChooseQuit + "wait 0.3\nkey enter\ntype y\nkey enter\nwait 0.3\nmove 600 400\nwait 0.1\n" +
              "screenshot question.png\nscreenshot question-pointer.png --pointer\n" + kNo + kChooseStart +
              "wait 0.3\nkey enter\ntype c\nkey enter\nmove 600 400\nwait 0.3\n" +
              "screenshot cancelled.png\nscreenshot cancelled-pointer.png --pointer\n";
    auto r = run(script);
    ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    for (const char* name : {"dialog", "question", "cancelled"}) {
        SCOPED_TRACE(name);
        host::RgbImage plain = shot(r, std::string(name) + ".png");
        EXPECT_TRUE(pointerShown(plain, shot(r, std::string(name) + "-pointer.png"), 600, 400));
    }
    EXPECT_TRUE(asksToRestart(shot(r, "question.png")));
    EXPECT_TRUE(inSettingsDialog(shot(r, "cancelled.png")));
}

}  // namespace
