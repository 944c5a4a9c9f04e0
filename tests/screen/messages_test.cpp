// Timed messages, yes/no questions and the press-a-key prompt.
#include "screen/messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/graphics/graph.h"
#include "platform/headless/headless_backend.h"
#include "platform/services.h"
#include "support/screen_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives ShowMessage, AskYesNo and WaitForKey on a headless backend with scripted input.
// ActWhenWaited hands over the next input when the code under test waits for one, and InputsLeft
// tells how much of the script was not needed. Hooks on the backend take pictures of the screen in
// the middle of a call, and its records of waits, tones and driver calls give the timing and
// order. Pixels are compared with the library's own drawing or with expected bounds.
constexpr int Black = 0, Green = 2, LightGreen = 10, LightCyan = 11, LightRed = 12, Brown = 6, Magenta = 5,
              Cyan = 3, Yellow = 14;
constexpr char QuitQuestion[] = "Do you really want to quit (Y/N)?";

// Keeps the waits in order and drops their start times, so that a test can state the whole
// sequence in one line.
std::vector<std::uint32_t> WaitLengths(const HeadlessBackend& backend) {
  std::vector<std::uint32_t> lengths;
  for (const auto& wait : backend.Waits()) lengths.push_back(wait.ms);
  return lengths;
}

// --- ShowMessage --------------------------------------------------------------

using ShowMessageTest = ScreenTest;

// The library's own drawing of a bottom line at (319, 463), on black.
std::vector<std::uint8_t> BottomLineReference(const std::string& text) {
  const std::vector<std::uint8_t> saved = CopyPixels();
  cleardevice();
  setcolor(Green);
  settextstyle(2, 0, 7);
  settextjustify(1, 1);
  outtextxy(319, 463, text);
  std::vector<std::uint8_t> reference = CopyPixels();
  // The copy is already taken; clearing again gives the code under test the same black screen as
  // the reference started from.
  cleardevice();
  return reference;
}

TEST_F(ShowMessageTest, ShowsGreenLineCentredOnTheBottomLineFor1500Ms) {
  const std::string text = "You are not allowed to move there.";
  const std::vector<std::uint8_t> expected = BottomLineReference(text);
  std::vector<std::uint8_t> shown;
  Ink ink;
  // The message is erased before ShowMessage returns, so it has to be copied from inside the wait.
  Backend().OnWait = [&](HeadlessBackend&, std::uint32_t) {
    shown = CopyPixels();
    ink = FindInk(Green);
  };
  ShowMessage(text);

  EXPECT_THAT(WaitLengths(Backend()), ElementsAre(1500));
  // The clock stands at exactly the length of the wait, so drawing and erasing add no program
  // time.
  EXPECT_EQ(Backend().NowUs(), 1'500'000u);
  EXPECT_TRUE(shown == expected);
  ASSERT_FALSE(ink.Empty());
  EXPECT_NEAR(ink.CenterY(), 463, 3);
  EXPECT_NEAR(ink.CenterX(), 319, 4);
}

TEST_F(ShowMessageTest, LeavesNoTraceOnABlackBackground) {
  CursorCol = 3;
  CursorRow = 3;
  // The board gives the screen content that must survive, so the comparison covers more than a
  // black screen.
  GameBoard.DrawBoard();
  const std::vector<std::uint8_t> before = CopyPixels();
  ShowMessage("I have to pass on this turn.");
  EXPECT_TRUE(CopyPixels() == before);
  EXPECT_TRUE(FindInk(Green).Empty());
}

TEST_F(ShowMessageTest, HidesThePointerWhileDrawingAndErasing) {
  Mouse.MouseShow();
  MarkDriverLog();
  std::vector<bool> visibleDuringWait;
  Backend().OnWait = [&](HeadlessBackend& b, std::uint32_t) {
    visibleDuringWait.push_back(b.PointerVisible());
  };
  ShowMessage("You have no more legal moves.");
  // Hide and show around the drawing, then hide and show around the erasing. The wait lies between
  // the two pairs, which is why the pointer is visible during it.
  EXPECT_THAT(DriverCallsSinceMark(), ElementsAre(2, 1, 2, 1));
  EXPECT_THAT(visibleDuringWait, ElementsAre(true));
}

TEST_F(ShowMessageTest, KeysTypedMeanwhileStayForTheNextReader) {
  // The key arrives at 700 ms, inside the 1500 ms wait. It must neither shorten the message nor be
  // swallowed by it.
  Backend().KeysAt(700, "x");
  ShowMessage("I have to pass on this turn.");
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 'x');
}

TEST_F(ShowMessageTest, WithoutAMouseNoPointerRequestIsMade) {
  MousePresent = false;
  ShowMessage("I have to pass on this turn.");
  EXPECT_THAT(DriverCallsSinceMark(), IsEmpty());
}

// --- AskYesNo -------------------------------------------------------------------

using AskYesNoTest = ScreenTest;

// Keys arrive one by one after the question is up; the answer is the first
// accepted one.
struct KeyAnswerCase {
  std::string name;
  std::vector<std::string> keys;
  bool answer;
  friend void PrintTo(const KeyAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class AskYesNoKeyTest : public ScreenTest, public ::testing::WithParamInterface<KeyAnswerCase> {};

TEST_P(AskYesNoKeyTest, OnlyYAndNAnswer) {
  const KeyAnswerCase& c = GetParam();
  std::vector<UserInput> inputs;
  for (const std::string& key : c.keys) inputs.push_back(Typed(key));
  ActWhenWaited(inputs);
  EXPECT_EQ(AskYesNo("Do you want to use sound (Y/N)?", Yellow, Green), c.answer);
  EXPECT_EQ(InputsLeft(), 0u);  // every key before the answer was read
  // Extended keys put two codes in the buffer, a zero and a second one; neither may be left over
  // for the next reader.
  EXPECT_FALSE(KeyWaiting());
}

// The arrow keys need the explicit length 2, because their first code is a zero and would end a
// plain C string at once.
INSTANTIATE_TEST_SUITE_P(
    Keys, AskYesNoKeyTest,
    ::testing::Values(KeyAnswerCase{"UpperY", {"Y"}, true}, KeyAnswerCase{"LowerY", {"y"}, true},
                      KeyAnswerCase{"UpperN", {"N"}, false}, KeyAnswerCase{"LowerN", {"n"}, false},
                      KeyAnswerCase{"OthersIgnoredThenYes",
                                    {"a", "\r", "\x1b", std::string("\0H", 2), std::string("\0P", 2),
                                     std::string("\0K", 2), std::string("\0M", 2), " ", "1", "y"},
                                    true},
                      KeyAnswerCase{"OthersIgnoredThenNo", {"\r", "Q", "\x1b", "n"}, false}),
    [](const auto& p) { return p.param.name; });

struct ButtonAnswerCase {
  std::string name;
  // One bit for each button: 1 left, 2 right, 4 middle. So 3 is left and right together, and 5 is
  // left and middle.
  std::uint16_t buttons;
  std::string laterKey;  // answers when the buttons do not
  bool answer;
  friend void PrintTo(const ButtonAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class AskYesNoButtonTest : public ScreenTest, public ::testing::WithParamInterface<ButtonAnswerCase> {};

TEST_P(AskYesNoButtonTest, LeftAloneIsYesRightAloneIsNo) {
  const ButtonAnswerCase& c = GetParam();
  // The key comes after the buttons and decides the ignored cases. Both buttons are tried with "n"
  // and with "y", so the answer is seen to come from the key and not from a default.
  ActWhenWaited({Buttons(c.buttons), Typed(c.laterKey)});
  EXPECT_EQ(AskYesNo("Do you want to play again (Y/N)?", LightGreen, Cyan), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AskYesNoButtonTest,
                         ::testing::Values(ButtonAnswerCase{"Left", 1, "n", true},
                                           ButtonAnswerCase{"Right", 2, "y", false},
                                           ButtonAnswerCase{"BothIgnored", 3, "n", false},
                                           ButtonAnswerCase{"BothIgnoredToo", 3, "y", true},
                                           ButtonAnswerCase{"MiddleIgnored", 4, "n", false},
                                           ButtonAnswerCase{"LeftAndMiddleIgnored", 5, "n", false}),
                         [](const auto& p) { return p.param.name; });

TEST_F(AskYesNoTest, AButtonWinsOverAKeyReadInTheSamePass) {
  // The key says yes and the right button says no, both in one input, so the false below can come
  // only from the button.
  ActWhenWaited({UserInput{"y", MouseSample{2, 10, 10}}});
  EXPECT_FALSE(AskYesNo(QuitQuestion, LightRed, Brown));
}

TEST_F(AskYesNoTest, WithoutAMouseButtonsAreNotRead) {
  MousePresent = false;
  // The left button would mean yes; the false answer shows that the key alone was read.
  ActWhenWaited({UserInput{"n", MouseSample{1, 10, 10}}});
  EXPECT_FALSE(AskYesNo(QuitQuestion, LightRed, Brown));
  EXPECT_THAT(DriverCallsSinceMark(), IsEmpty());
}

TEST_F(AskYesNoTest, KeysTypedAheadAreDiscarded) {
  // Were this "y" kept, the question would end with yes before the scripted "n" was given.
  Backend().Keys("y");
  ActWhenWaited({Typed("n")});
  EXPECT_FALSE(AskYesNo(QuitQuestion, LightRed, Brown));
}

TEST_F(AskYesNoTest, AHeldButtonIsReleasedBeforeTheQuestionAndDoesNotAnswer) {
  // The left button is down when the question starts, then released.
  Backend().Mouse(1, 200, 200);
  // The script releases the button first and then types "n". If the held left button counted as an
  // answer, the result would be true.
  ActWhenWaited({Buttons(0), Typed("n")}, /*atOnce=*/true);
  EXPECT_FALSE(AskYesNo("Do you want to go first (Y/N)? ", LightCyan, Magenta));
  EXPECT_EQ(InputsLeft(), 0u);
}

TEST_F(AskYesNoTest, ClearsTheScreenToTheBackColourWithQuestionAndBox) {
  CursorCol = 3;
  CursorRow = 3;
  GameBoard.DrawBoard();
  ActWhenWaited({Typed("y")});
  std::vector<std::uint8_t> duringPause;
  // Runs at every wait and overwrites the copy, so the one compared below is from the last pause.
  Backend().OnWait = [&](HeadlessBackend&, std::uint32_t) { duringPause = CopyPixels(); };
  EXPECT_TRUE(AskYesNo("Do you want to go first (Y/N)? ", LightCyan, Magenta));

  EXPECT_EQ(CurrentFrame().Background, Magenta);
  // Only background and text colour remain: the board is gone.
  const int textPixels = FindInk(LightCyan).Count;
  // The background is pixel value 0 shown in the back colour, so it is counted as Black although
  // the screen looks magenta. With the text it must make up all 307200 pixels.
  EXPECT_EQ(textPixels + FindInk(Black).Count, 640 * 480);
  EXPECT_TRUE(CopyPixels() == duringPause);

  // The question, centred on (319, 236), the blank at its end included.
  const Ink question = FindInk(LightCyan, 0, 0, 639, 262);
  ASSERT_FALSE(question.Empty());
  settextstyle(1, 0, 4);
  // The blank at the end is centred with the text but has no ink, which moves the visible part
  // left by half its width.
  EXPECT_NEAR(question.CenterX(), 319 - textwidth(" ") / 2.0, 4);
  EXPECT_NEAR(question.CenterY(), 236, 6);
}

TEST_F(AskYesNoTest, AnswerBoxHasThreePixelLinesOnItsCorners) {
  ActWhenWaited({Typed("n")});
  AskYesNo(QuitQuestion, LightRed, Brown);
  // Corners (268, 267) and (370, 323); each line 3 pixels wide on its edge.
  for (int y : {280, 310}) {
    for (int x : {267, 268, 269, 369, 370, 371}) EXPECT_EQ(PixelAt(x, y), LightRed) << x << "," << y;
    // The pixels on both sides of each line must be black, which fixes its width at exactly three:
    // 267 to 269 has 266 and 270 as neighbours.
    for (int x : {266, 270, 368, 372}) EXPECT_EQ(PixelAt(x, y), Black) << x << "," << y;
  }
  for (int x : {275, 360}) {
    for (int y : {266, 267, 268, 322, 323, 324}) EXPECT_EQ(PixelAt(x, y), LightRed) << x << "," << y;
    for (int y : {265, 269, 321, 325}) EXPECT_EQ(PixelAt(x, y), Black) << x << "," << y;
  }
  const Ink box = FindInk(LightRed, 0, 264, 639, 479);
  // A three-pixel line reaches one pixel beyond its corner, so 268 gives 267 here, and 370 gives
  // 371 on the right.
  EXPECT_EQ(box.Left, 267);
  EXPECT_EQ(box.Right, 371);
  EXPECT_EQ(box.Top, 266);
  EXPECT_EQ(box.Bottom, 324);
}

struct AnswerWordCase {
  std::string key;
  int minWidth, maxWidth;
  friend void PrintTo(const AnswerWordCase& c, std::ostream* os) { *os << c.key; }
};

class AskYesNoAnswerWordTest : public ScreenTest, public ::testing::WithParamInterface<AnswerWordCase> {};

TEST_P(AskYesNoAnswerWordTest, AnswerIsWrittenInTheMiddleOfTheBox) {
  // Answered the first time the question waits for input.
  Ink beforeAnswer;
  bool answered = false;
  Backend().OnIdle = [&](HeadlessBackend& b) {
    // The hook may be called again while the question waits; the flag keeps it to a single key and
    // a single measurement.
    if (answered) return;
    answered = true;
    // The region lies inside the box lines, which end at x = 269 and begin again at 369, so the
    // lines are not taken for the answer.
    beforeAnswer = FindInk(LightRed, 271, 270, 367, 320);
    b.Keys(GetParam().key);
  };
  AskYesNo(QuitQuestion, LightRed, Brown);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(beforeAnswer.Empty());
  const Ink word = FindInk(LightRed, 271, 270, 367, 320);
  ASSERT_FALSE(word.Empty());
  EXPECT_NEAR(word.CenterX(), 319, 4);
  EXPECT_NEAR(word.CenterY(), 295, 5);
  // Both bounds belong to the word, hence the + 1 for its width.
  EXPECT_GE(word.Right - word.Left + 1, GetParam().minWidth);
  EXPECT_LE(word.Right - word.Left + 1, GetParam().maxWidth);
}

// "Yes" is 51 wide at Triplex 4, "No" noticeably narrower.
INSTANTIATE_TEST_SUITE_P(Words, AskYesNoAnswerWordTest,
                         ::testing::Values(AnswerWordCase{"Y", 44, 51}, AnswerWordCase{"N", 25, 40}));

TEST_F(AskYesNoTest, BeepsAfterTheAnswerOnlyWithSoundThenAlwaysPauses) {
  for (bool sound : {false, true}) {
    // A new backend for each pass, so that waits, tones and the clock of the first pass are not
    // counted in the second.
    Start(HeadlessBackend::Options{});
    SoundOn = sound;
    ActWhenWaited({Typed("y")});
    std::vector<bool> answerShownAtWait;
    Backend().OnWait = [&](HeadlessBackend&, std::uint32_t) {
      answerShownAtWait.push_back(!FindInk(Yellow, 271, 270, 367, 320).Empty());
    };
    AskYesNo("Do you want to use sound (Y/N)?", Yellow, Green);
    if (sound) {
      // The 10 ms are the beep, the 500 ms the pause. The tone of 0 Hz ends the beep 10000
      // microseconds after it began.
      EXPECT_THAT(WaitLengths(Backend()), ElementsAre(10, 500));
      ASSERT_EQ(Backend().Tones().size(), 2u);
      EXPECT_EQ(Backend().Tones()[0].hz, 350);
      EXPECT_EQ(Backend().Tones()[1].hz, 0);
      EXPECT_EQ(Backend().Tones()[1].atUs - Backend().Tones()[0].atUs, 10'000u);
      EXPECT_EQ(Backend().Tones()[0].atUs, Backend().Waits()[0].atUs);
      // The word is visible in both waits, so it was written before the beep began.
      EXPECT_THAT(answerShownAtWait, ElementsAre(true, true));
    } else {
      EXPECT_THAT(WaitLengths(Backend()), ElementsAre(500));
      EXPECT_THAT(Backend().Tones(), IsEmpty());
      EXPECT_THAT(answerShownAtWait, ElementsAre(true));
    }
    // The pause ends the question.
    EXPECT_EQ(Backend().NowUs(), Backend().Waits().back().atUs + 500'000u);
  }
}

TEST_F(AskYesNoTest, LeavesThePointerHidden) {
  Mouse.MouseShow();
  MarkDriverLog();
  ActWhenWaited({Typed("y")});
  AskYesNo(QuitQuestion, LightRed, Brown);
  // A single hide and no show: a caller that wants the pointer back has to show it.
  EXPECT_THAT(DriverRequestsSinceMark(), ElementsAre(2));
  EXPECT_FALSE(Backend().PointerVisible());
}

// --- WaitForKey -------------------------------------------------------------------

using WaitForKeyTest = ScreenTest;

struct EndCase {
  std::string name;
  std::string keys;       // empty: none
  std::uint16_t buttons;  // 0: none
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class WaitForKeyEndTest : public ScreenTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WaitForKeyEndTest, EndsOnAnyKeyOrButton) {
  const EndCase& c = GetParam();
  UserInput input{c.keys, std::nullopt};
  if (c.buttons != 0) input.Mouse = MouseSample{c.buttons, 50, 60};
  // The "z" is a spare: it must still be in the script afterwards, or the first input did not end
  // the wait.
  ActWhenWaited({input, Typed("z")});
  WaitForKey("Press a key to continue.");
  EXPECT_EQ(InputsLeft(), 1u);  // it did not need another input
  EXPECT_FALSE(KeyWaiting());   // both codes of an extended key are used up
  EXPECT_FALSE(QuitRequested);
  EXPECT_EQ(CurrentFrame().Background, Black);
}

INSTANTIATE_TEST_SUITE_P(Inputs, WaitForKeyEndTest,
                         ::testing::Values(EndCase{"Enter", "\r", 0}, EndCase{"Letter", "q", 0},
                                           EndCase{"ArrowKey", std::string("\0H", 2), 0},
                                           EndCase{"OtherExtendedKey", std::string("\0;", 2), 0},
                                           EndCase{"LeftButton", "", 1}, EndCase{"RightButton", "", 2},
                                           EndCase{"MiddleButton", "", 4}),
                         [](const auto& p) { return p.param.name; });

TEST_F(WaitForKeyTest, KeysTypedAheadAreDiscarded) {
  // Two keys are waiting, so discarding just one would still end the prompt before "a" was given.
  Backend().Keys("x\r");
  ActWhenWaited({Typed("a")});
  WaitForKey("Press a key to continue.");
  EXPECT_EQ(InputsLeft(), 0u);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(WaitForKeyTest, AHeldButtonMustBeReleasedFirst) {
  Backend().Mouse(1, 10, 10);
  // Release, a press of the right button, then a spare key. Had the held button ended the prompt,
  // more than one input would be left.
  ActWhenWaited({Buttons(0), Buttons(2), Typed("z")}, /*atOnce=*/true);
  WaitForKey(" Press a key to begin the next battle.");
  EXPECT_EQ(InputsLeft(), 1u);  // the second press ended it
  // The pointer is not hidden for the release wait: status reads come first.
  const std::vector<std::uint16_t> calls = DriverCallsSinceMark();
  ASSERT_GE(calls.size(), 2u);
  // Request 3 reads the buttons' state; a hide would have been 2.
  EXPECT_EQ(calls[0], 3);
}

TEST_F(WaitForKeyTest, PromptStaysGreenOnTheBottomLine) {
  const std::string text = "Press a key to continue.";
  const std::vector<std::uint8_t> expected = BottomLineReference(text);
  ActWhenWaited({Typed("\r")});
  WaitForKey(text);
  // The reference has a black screen around the line, so this also shows that nothing else was
  // drawn.
  EXPECT_TRUE(CopyPixels() == expected);
  const Ink prompt = FindInk(Green);
  ASSERT_FALSE(prompt.Empty());
  EXPECT_NEAR(prompt.CenterY(), 463, 3);
  EXPECT_NEAR(prompt.CenterX(), 319, 4);
}

TEST_F(WaitForKeyTest, LeadingBlankCountsInTheCentring) {
  settextstyle(2, 0, 7);
  const int halfBlank = textwidth(" ") / 2;
  // With a width of zero the comparison below would pass without any shift.
  ASSERT_GT(halfBlank, 0);
  ActWhenWaited({Typed("\r")});
  WaitForKey("Press a key to begin the next battle.");
  const Ink without = FindInk(Green);
  Start(HeadlessBackend::Options{});
  ActWhenWaited({Typed("\r")});
  WaitForKey(" Press a key to begin the next battle.");
  const Ink with = FindInk(Green);
  // The blank widens the centred text on its left, so the ink moves right by half the blank's
  // width, give or take a pixel of rounding.
  EXPECT_NEAR(with.CenterX() - without.CenterX(), halfBlank, 1);
}

TEST_F(WaitForKeyTest, ShowsThePointerAfterThePrompt) {
  ActWhenWaited({Typed("\r")});
  WaitForKey("Press a key to continue.");
  EXPECT_THAT(DriverRequestsSinceMark(), ElementsAre(1));
  EXPECT_TRUE(Backend().PointerVisible());
}

struct QuitCase {
  std::string answer;
  bool quit;
  friend void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.answer; }
};

class WaitForKeyEscTest : public ScreenTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(WaitForKeyEscTest, EscAsksTheQuitQuestion) {
  ActWhenWaited({Typed("\x1b"), Typed(GetParam().answer)});
  WaitForKey("Press a key to continue.");
  EXPECT_EQ(QuitRequested, GetParam().quit);
  // The quit question stays on screen, the pointer hidden.
  EXPECT_EQ(CurrentFrame().Background, Brown);
  EXPECT_FALSE(FindInk(LightRed).Empty());
  // The green prompt is gone because the question clears the screen before it is drawn.
  EXPECT_TRUE(FindInk(Green).Empty());
  EXPECT_FALSE(Backend().PointerVisible());
}

INSTANTIATE_TEST_SUITE_P(Answers, WaitForKeyEscTest,
                         ::testing::Values(QuitCase{"n", false}, QuitCase{"N", false}, QuitCase{"y", true},
                                           QuitCase{"Y", true}));

TEST_F(WaitForKeyTest, DeclinedQuitLeavesAnEarlierRequestAlone) {
  // The request is already set when "n" is given, so a declined question must leave the flag alone
  // and not write false into it.
  QuitRequested = true;
  ActWhenWaited({Typed("\x1b"), Typed("n")});
  WaitForKey("Press a key to continue.");
  EXPECT_TRUE(QuitRequested);
}

}  // namespace
