// The human's turn on its own: a game screen with a prepared board, scripted
// keys and mouse states, then what the turn placed, showed and sounded.
#include "input/human_turn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/state.h"
#include "input/mouse.h"
#include "platform/headless/headless_backend.h"
#include "platform/mouse_driver.h"
#include "platform/services.h"
#include "screen/game_screen.h"
#include "screen/graphics_startup.h"
#include "support/headless_run.h"
#include "support/scenario.h"

namespace {

using scenario::BottomLineText;
using scenario::HeadingText;
using scenario::SquareCentre;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kRefused[] = "You are not allowed to move there.";
constexpr char kNoMoves[] = "You have no more legal moves.";

struct TurnSetup {
  std::vector<std::pair<Square, Owner>> pieces;
  Square cursor{3, 3};
  bool firstMove = false;
  bool sound = false;
  bool humanCanMove = true;
  int turns = 1;
};

const TurnSetup* current = nullptr;

// A game screen in battle 1 with the prepared board, then the turns.
void TurnProgram() {
  StartAsProgramDoes(current->sound);
  QuitRequested = false;
  FlashMove = false;
  BattleNumber = 1;
  HumanScore = ComputerScore = 0;
  GameBoard.InitBoard();
  for (const auto& [square, owner] : current->pieces) GameBoard.Cells[square.Col][square.Row].SetOwner(owner);
  FirstMove = current->firstMove;
  HumanCanMove = current->humanCanMove;
  CursorCol = current->cursor.Col;
  CursorRow = current->cursor.Row;
  DrawGameScreen();
  for (int i = 0; i < current->turns; ++i) HumanTurn();
}

class HumanTurnTest : public ::testing::Test {
 public:
  explicit HumanTurnTest(bool mouse = true) : io(Options(mouse)) {
    scenario::PrepareTextReading();  // also sets the screen metrics
  }
  static HeadlessBackend::Options Options(bool mouse) {
    HeadlessBackend::Options o;
    o.mouse = mouse;
    o.maxIdlePolls = 2000;
    return o;
  }

  // The next input, given once the turn has taken the previous one and
  // polls again with nothing left to read.
  using Action = std::function<void(HumanTurnTest&)>;
  void Then(Action a) { actions.push_back(std::move(a)); }
  void ThenKeys(std::string codes) {
    Then([codes](HumanTurnTest& t) { t.io.Keys(codes); });
  }
  void ThenMouse(Square s, std::uint16_t buttons) {
    Then([s, buttons](HumanTurnTest& t) { t.MouseOver(s, buttons, t.NowMs()); });
  }
  void ThenMouseAt(int x, int y, std::uint16_t buttons) {
    Then([=](HumanTurnTest& t) { t.io.MouseAt(t.NowMs(), buttons, x, y); });
  }
  // Press, and release once the turn has seen the press.
  void ThenClick(Square s) {
    ThenMouse(s, 1);
    ThenMouse(s, 0);
  }

  // Runs the turn; false when it waited for input the script did not give.
  bool RunTurn(const TurnSetup& setup) {
    current = &setup;
    io.OnWait = [this](HeadlessBackend&, std::uint32_t ms) {
      if (ms == 1500) messages.push_back(BottomLineText(CurrentFrame()));
      if (onWait) onWait(ms);
    };
    int quietIdles = 0;
    io.OnIdle = [this, quietIdles](HeadlessBackend& b) mutable {
      // Act only when the turn (or its quit question, which first discards
      // keys and waits for the buttons) has polled three times in a row with
      // nothing to take.
      if (b.BufferedKeyCodes() != 0 || ++quietIdles < 3 || actions.empty()) return;
      if (actWhen && !actWhen()) return;
      quietIdles = 0;
      Action next = std::move(actions.front());
      actions.pop_front();
      next(*this);
    };
    try {
      RunOnHeadless(io, TurnProgram);
    } catch (const HeadlessBackend::ScriptExhausted&) {
      return false;
    }
    return true;
  }

  std::uint64_t NowMs() { return io.NowUs() / 1000; }

  // The human pieces on the board, in scan order.
  static std::vector<Square> HumanPieces() {
    std::vector<Square> out;
    for (std::int16_t row = 1; row <= 5; ++row)
      for (std::int16_t col = 1; col <= 5; ++col)
        if (GameBoard.Cells[col][row].Owner == Human) out.push_back({col, row});
    return out;
  }

  void MouseOver(Square s, std::uint16_t buttons, std::uint64_t atMs) {
    int x = 0, y = 0;
    SquareCentre(s, x, y);
    io.MouseAt(atMs, buttons, x, y);
  }

  MouseDriverLogOn driverLog;
  HeadlessBackend io;
  std::function<void(std::uint32_t ms)> onWait;
  std::function<bool()> actWhen;  // the next action waits for this
  std::deque<Action> actions;
  std::vector<std::string> messages;
};

// --- moving the highlight --------------------------------------------------

struct MoveCase {
  const char* name;
  Square start;
  std::string keys;  // before the Enter
  Square placed;
};

class HighlightMoves : public HumanTurnTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HighlightMoves, EnterPlacesOnTheSquareTheKeysReach) {
  const MoveCase& c = GetParam();
  ThenKeys(c.keys + "\r");
  TurnSetup setup;
  setup.cursor = c.start;
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(c.placed));
  EXPECT_EQ(CursorCol, c.placed.Col);
  EXPECT_EQ(CursorRow, c.placed.Row);
  EXPECT_THAT(messages, IsEmpty());
}

const std::string Up = std::string(1, '\0') + 'H';
const std::string Down = std::string(1, '\0') + 'P';
const std::string Left = std::string(1, '\0') + 'K';
const std::string Right = std::string(1, '\0') + 'M';

INSTANTIATE_TEST_SUITE_P(
    Keys, HighlightMoves,
    ::testing::Values(MoveCase{"UpOnRow1WrapsToRow5", {2, 1}, Up, {2, 5}},
                      MoveCase{"DownOnRow5WrapsToRow1", {4, 5}, Down, {4, 1}},
                      MoveCase{"LeftOnColumn1WrapsToColumn5", {1, 2}, Left, {5, 2}},
                      MoveCase{"RightOnColumn5WrapsToColumn1", {5, 4}, Right, {1, 4}},
                      MoveCase{"ArrowsWithinTheBoard", {3, 3}, Up + Up + Left + Down + Right + Right, {4, 2}},
                      MoveCase{"LetterHIsUp", {3, 3}, "H", {3, 2}},
                      MoveCase{"LetterPIsDown", {3, 3}, "P", {3, 4}},
                      MoveCase{"LetterKIsLeft", {3, 3}, "K", {2, 3}},
                      MoveCase{"LetterMIsRight", {3, 3}, "M", {4, 3}},
                      MoveCase{"LowerCaseLettersDoNothing", {2, 2}, "hkmpq", {2, 2}},
                      MoveCase{"OtherExtendedKeysDoNothing", {2, 2}, std::string(1, '\0') + 'G', {2, 2}}),
    [](const auto& p) { return std::string(p.param.name); });

// --- refused choices ----------------------------------------------------------

struct RefusalCase {
  const char* name;
  std::vector<std::pair<Square, Owner>> pieces;
  Square cursor;
  bool firstMove;
};

class RefusedChoices : public HumanTurnTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedChoices, AreRefusedWithAMessageAndTheTurnGoesOn) {
  const RefusalCase& c = GetParam();
  // Enter on the refused square, later a click on the free corner (1, 5).
  ThenKeys("\r");
  ThenClick({1, 5});
  TurnSetup setup;
  setup.pieces = c.pieces;
  setup.cursor = c.cursor;
  setup.firstMove = c.firstMove;
  setup.sound = true;
  const Owner before = [&] {
    for (const auto& [square, owner] : c.pieces)
      if (square == c.cursor) return owner;
    return Nobody;
  }();
  ASSERT_TRUE(RunTurn(setup));

  EXPECT_THAT(messages, ElementsAre(kRefused));
  EXPECT_EQ(GameBoard.Cells[c.cursor.Col][c.cursor.Row].Owner, before);
  EXPECT_EQ(GameBoard.Cells[1][5].Owner, Human);
  // The click of the refused Enter comes before the message, and the click
  // of the button before the placement: 524 Hz for 7 ms each.
  const auto& tones = io.Tones();
  ASSERT_EQ(tones.size(), 4u);
  EXPECT_EQ(tones[0].hz, 524);
  EXPECT_EQ(tones[1].hz, 0);
  EXPECT_EQ(tones[1].atUs - tones[0].atUs, 7000u);
  EXPECT_EQ(tones[2].hz, 524);
  EXPECT_EQ(tones[3].hz, 0);
  EXPECT_EQ(tones[3].atUs - tones[2].atUs, 7000u);
  std::uint64_t messageAt = 0;
  for (const auto& w : io.Waits())
    if (w.ms == 1500) messageAt = w.atUs;
  EXPECT_LE(tones[1].atUs, messageAt);
  EXPECT_GE(tones[2].atUs, messageAt + 1500000);
}

INSTANTIATE_TEST_SUITE_P(
    Squares, RefusedChoices,
    ::testing::Values(RefusalCase{"OccupiedByComputer", {{{3, 2}, Computer}}, {3, 2}, false},
                      RefusalCase{"OccupiedByHuman", {{{4, 4}, Human}}, {4, 4}, false},
                      RefusalCase{"NextToAComputerPiece", {{{3, 5}, Computer}}, {3, 4}, false},
                      RefusalCase{"NextToBothColours", {{{2, 1}, Computer}, {{1, 2}, Human}}, {2, 2}, false},
                      RefusalCase{"CentreOnTheFirstMove", {}, {3, 3}, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HumanTurnTest, CentreIsAllowedAfterTheFirstMove) {
  ThenKeys("\r");
  TurnSetup setup;  // FirstMove false
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{3, 3}));
  EXPECT_THAT(messages, IsEmpty());
}

TEST_F(HumanTurnTest, OwnPiecesAndDiagonalComputerPiecesDoNotBlock) {
  ThenKeys("\r");
  TurnSetup setup;
  setup.pieces = {{{2, 2}, Human}, {{3, 2}, Human}, {{2, 4}, Computer}, {{4, 4}, Computer}};
  setup.cursor = {3, 3};
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(messages, IsEmpty());
  EXPECT_EQ(GameBoard.Cells[3][3].Owner, Human);
}

// --- Esc and the quit question ---------------------------------------------------

TEST_F(HumanTurnTest, EscThenYesQuitsWithoutMoveOrRedraw) {
  ThenKeys("\x1b");
  ThenKeys("y");
  TurnSetup setup;
  setup.cursor = {2, 4};
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_TRUE(QuitRequested);
  EXPECT_THAT(HumanPieces(), IsEmpty());
  EXPECT_EQ(CurrentFrame().Background, 6) << "the quit question stays up";
  EXPECT_THAT(messages, IsEmpty());
}

TEST_F(HumanTurnTest, EscThenNoRedrawsTheScreenAndShowsNoMessageForARefusedSquare) {
  // The highlighted square touches a computer piece: after Esc it is not
  // examined, so no message comes; then a legal square is chosen.
  ThenKeys("\x1b");
  ThenKeys("n");
  ThenKeys(Right + "\r");
  TurnSetup setup;
  setup.pieces = {{{2, 3}, Computer}};
  setup.cursor = {2, 2};
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_FALSE(QuitRequested);
  // The question cleared the screen; choosing a square redraws only that
  // square, so the heading is there only if the whole screen came back.
  EXPECT_EQ(HeadingText(CurrentFrame()), "Battle #1");
  EXPECT_EQ(CurrentFrame().Background, 0);
  EXPECT_THAT(messages, IsEmpty());
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{3, 2}));
}

TEST_F(HumanTurnTest, AfterEscAndNoAClickChoosesTheHighlightedSquare) {
  ThenKeys("\x1b");
  ThenKeys("n");
  ThenMouseAt(600, 20, 1);  // outside the board
  ThenMouseAt(600, 20, 0);
  TurnSetup setup;
  setup.cursor = {5, 1};
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{5, 1}));
}

// --- the mouse -------------------------------------------------------------------

TEST_F(HumanTurnTest, ClickOutsideTheBoardChoosesTheHighlightedSquare) {
  ThenMouseAt(20, 460, 1);
  ThenMouseAt(20, 460, 0);
  TurnSetup setup;
  setup.cursor = {2, 2};
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{2, 2}));
}

TEST_F(HumanTurnTest, ClickOnAnotherSquareMovesTheHighlightThereAndChoosesIt) {
  ThenClick({4, 5});
  TurnSetup setup;
  setup.sound = true;
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{4, 5}));
  EXPECT_EQ(CursorCol, 4);
  EXPECT_EQ(CursorRow, 5);
  ASSERT_EQ(io.Tones().size(), 2u);
  EXPECT_EQ(io.Tones()[0].hz, 524);
  EXPECT_EQ(io.Tones()[1].atUs - io.Tones()[0].atUs, 7000u);
}

TEST_F(HumanTurnTest, PointerMovedOverASquareMovesTheHighlight) {
  // A key without effect first: the turn's first look at the pointer only
  // notes where it rests.
  ThenKeys("q");
  ThenMouse({1, 5}, 0);
  ThenKeys("\r");
  TurnSetup setup;
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{1, 5}));
}

TEST_F(HumanTurnTest, PointerRestingOverASquareAtTheStartDoesNotTakeTheHighlight) {
  MouseOver({5, 5}, 0, 0);  // there before the turn begins
  ThenKeys("\r");
  TurnSetup setup;
  setup.cursor = {2, 2};
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{2, 2}));
}

TEST_F(HumanTurnTest, ButtonHeldOverARefusedSquareRepeatsTheMessageOncePerAttempt) {
  ThenMouse({1, 1}, 1);
  // Released during the third message; later a press on (5, 5).
  onWait = [this](std::uint32_t ms) {
    if (ms == 1500 && messages.size() == 3) {
      MouseOver({1, 1}, 0, NowMs() + 1000);
      MouseOver({5, 5}, 1, NowMs() + 2000);
    }
  };
  TurnSetup setup;
  setup.pieces = {{{1, 1}, Computer}};
  setup.sound = true;
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(messages, ElementsAre(kRefused, kRefused, kRefused));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{5, 5}));
  int clicks = 0;
  for (const auto& t : io.Tones()) clicks += t.hz == 524;
  EXPECT_EQ(clicks, 4);
}

// The click that ended the prompt before the turn, still held when the turn
// begins: like a question, the turn takes a button only once it has been let
// go, and the next press is the choice.
TEST_F(HumanTurnTest, AButtonHeldFromBeforeTheTurnChoosesNothingUntilPressedAgain) {
  MouseOver({2, 2}, 1, 0);  // down before the turn begins
  ThenMouse({2, 2}, 0);
  ThenClick({4, 4});
  TurnSetup setup;
  setup.cursor = {5, 1};
  setup.sound = true;
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{4, 4}));
  EXPECT_THAT(messages, IsEmpty());
  ASSERT_EQ(io.Tones().size(), 2u) << "one click sound, for the new press";
  EXPECT_EQ(io.Tones()[0].hz, 524);
}

TEST_F(HumanTurnTest, KeysAndThePointerWorkWhileAButtonFromBeforeIsStillHeld) {
  MouseOver({2, 2}, 1, 0);  // down before the turn begins, never let go
  ThenMouse({1, 4}, 1);     // moved over another square, still held
  ThenKeys(Up + "\r");
  TurnSetup setup;
  setup.cursor = {5, 1};
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{1, 3}));
  EXPECT_EQ(io.MouseNow().Buttons, 1) << "the button was down all the turn";
}

TEST_F(HumanTurnTest, EscWithAButtonDownInTheSamePollCountsAsEsc) {
  // A poll reads the keyboard, then the mouse. The Esc and the press are
  // given while the mouse is being read, so that both arrive with the next
  // look at the keyboard and the same poll sees the button after the Esc.
  // (Between two idles of the turn the driver logs one status call when the
  // keyboard is read next, none when the mouse is.)
  std::size_t statusCalls = 0;
  actWhen = [&] {
    std::size_t now = 0;
    for (std::uint16_t f : MouseDriverCallLog()) now += f == 3;
    const bool readingTheMouse = now == statusCalls;
    statusCalls = now;
    return readingTheMouse;
  };
  Then([](HumanTurnTest& t) {
    t.actWhen = nullptr;
    t.io.Keys("\x1b");
    t.MouseOver({2, 3}, 1, t.NowMs());
  });
  ThenMouse({2, 3}, 0);  // the quit question waits for the release
  ThenKeys("n");
  ThenKeys(Right + "\r");
  TurnSetup setup;
  setup.pieces = {{{2, 4}, Computer}};  // (2, 3) is refused
  setup.cursor = {2, 3};
  setup.sound = true;
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(messages, IsEmpty()) << "the Esc attempt is not a choice";
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{3, 3}));
  ASSERT_FALSE(io.Tones().empty());
  EXPECT_EQ(io.Tones()[0].hz, 524) << "the button's click sounded in that poll";
}

// --- a button down when the quit question gives the turn back ------------------------

// The button that answered no (or another one held while N was typed) is
// still down when the game screen comes back. It is no choice, not even once
// let go; the turn goes on, and the next press is the choice.
struct HeldAnswerCase {
  const char* name;
  std::uint16_t buttons;  // pressed while the question waits, held into the turn
  bool overBoard;         // the pointer over `under`, or off the board
  Square under;
  std::string answerKeys;  // typed after the press; "" when the button answered
  std::vector<std::pair<Square, Owner>> pieces;
};

class HeldQuitAnswer : public HumanTurnTest, public ::testing::WithParamInterface<HeldAnswerCase> {};

TEST_P(HeldQuitAnswer, IsNoChoiceAndTheNextPressIs) {
  const HeldAnswerCase& c = GetParam();
  constexpr Square kNextClick{4, 4};
  const auto pointAt = [c](HumanTurnTest& t, std::uint16_t buttons) {
    if (c.overBoard)
      t.MouseOver(c.under, buttons, t.NowMs());
    else
      t.io.MouseAt(t.NowMs(), buttons, 600, 20);
  };
  std::vector<Square> whileHeld{{0, 0}}, afterRelease{{0, 0}};
  std::string headingWhileHeld;
  std::size_t messagesWhileHeld = 99;
  // The look while the button is held waits until the turn has polled three
  // times after the answer's pause, the question's own polls not counted.
  bool answered = false, paused = false;
  int turnIdles = 0;
  actWhen = [&] { return !answered || (paused && ++turnIdles >= 3); };
  ThenKeys("\x1b");
  Then([pointAt, c, &answered](HumanTurnTest& t) {
    pointAt(t, c.buttons);
    answered = c.answerKeys.empty();
  });
  if (!c.answerKeys.empty()) {
    Then([c, &answered](HumanTurnTest& t) {
      t.io.Keys(c.answerKeys);
      answered = true;
    });
  }
  Then([&](HumanTurnTest& t) {
    answered = false;
    whileHeld = HumanPieces();
    messagesWhileHeld = t.messages.size();
    headingWhileHeld = HeadingText(CurrentFrame());
  });
  Then([pointAt](HumanTurnTest& t) { pointAt(t, 0); });
  Then([&](HumanTurnTest&) { afterRelease = HumanPieces(); });
  ThenClick(kNextClick);
  // A turn that took the held button over a refused square would refuse it
  // again and again while it stays down: let go at the first message.
  onWait = [&](std::uint32_t ms) {
    if (ms == 500) paused = true;  // the question's pause after its answer
    if (ms == 1500 && io.MouseNow().Buttons != 0) io.MouseAt(NowMs(), 0, io.MouseNow().X, io.MouseNow().Y);
  };
  TurnSetup setup;
  setup.pieces = c.pieces;
  setup.cursor = {5, 1};
  setup.sound = true;
  ASSERT_TRUE(RunTurn(setup));

  EXPECT_FALSE(QuitRequested);
  EXPECT_EQ(headingWhileHeld, "Battle #1") << "the game screen was not back while the button was held";
  EXPECT_THAT(whileHeld, IsEmpty()) << "the held button placed a piece";
  EXPECT_EQ(messagesWhileHeld, 0u) << "the held button was refused as a choice";
  EXPECT_THAT(afterRelease, IsEmpty()) << "letting go placed a piece";
  EXPECT_THAT(messages, IsEmpty());
  EXPECT_THAT(HumanPieces(), ElementsAre(kNextClick));
  int clicks = 0;
  for (const auto& t : io.Tones()) clicks += t.hz == 524;
  EXPECT_EQ(clicks, 1) << "one click sound, for the new press";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HeldQuitAnswer,
    ::testing::Values(
        HeldAnswerCase{"RightButtonOverAComputerPiece", 2, true, {2, 2}, "", {{{2, 2}, Computer}}},
        HeldAnswerCase{"RightButtonOverAFreeSquare", 2, true, {1, 1}, "", {}},
        HeldAnswerCase{"RightButtonOffTheBoard", 2, false, {}, "", {}},
        HeldAnswerCase{"MiddleButtonHeldWhileNIsTyped", 4, true, {1, 1}, "n", {}},
        HeldAnswerCase{"BothButtonsHeldWhileNIsTyped", 3, false, {}, "N", {{{5, 2}, Computer}}}),
    [](const auto& p) { return std::string(p.param.name); });

class KeyboardOnlyTurn : public HumanTurnTest {
 protected:
  KeyboardOnlyTurn() : HumanTurnTest(false) {}
};

TEST_F(KeyboardOnlyTurn, WorksWithoutTheMouseAndNeverAsksForItsStatus) {
  ThenKeys(Down + "\r");
  TurnSetup setup;
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_FALSE(MousePresent);
  EXPECT_THAT(HumanPieces(), ElementsAre(Square{3, 4}));
  for (std::uint16_t f : MouseDriverCallLog()) EXPECT_EQ(f, 0) << "only the resets reach the driver";
}

// --- no legal square ---------------------------------------------------------------

TEST_F(HumanTurnTest, NoLegalSquareShowsTheMessageOnceAndPassesSilentlyAfterwards) {
  TurnSetup setup;
  // Every empty square touches a computer piece.
  for (std::int16_t row = 1; row <= 5; ++row)
    for (std::int16_t col = 1; col <= 5; ++col)
      if ((col + row) % 2 == 0) setup.pieces.push_back({{col, row}, Computer});
  setup.turns = 3;
  ASSERT_TRUE(RunTurn(setup)) << "a blocked turn waits for nothing";
  EXPECT_THAT(messages, ElementsAre(kNoMoves));
  EXPECT_FALSE(HumanCanMove);
  EXPECT_THAT(HumanPieces(), IsEmpty());
}

TEST_F(HumanTurnTest, AFreeSquareBesideOwnPiecesOnlyKeepsTheHumanMoving) {
  TurnSetup setup;
  for (std::int16_t row = 1; row <= 5; ++row)
    for (std::int16_t col = 1; col <= 5; ++col) {
      const bool own = (col == 4 && row == 5) || (col == 5 && row == 4);
      if (!(col == 5 && row == 5)) setup.pieces.push_back({{col, row}, own ? Human : Computer});
    }
  setup.cursor = {5, 5};
  ThenKeys("\r");
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(messages, IsEmpty());
  EXPECT_TRUE(HumanCanMove);
  EXPECT_EQ(GameBoard.Cells[5][5].Owner, Human);
}

TEST_F(HumanTurnTest, ATurnThatStartsBlockedEndsAtOnceEvenWithSquaresFree) {
  TurnSetup setup;
  setup.humanCanMove = false;
  ASSERT_TRUE(RunTurn(setup));
  EXPECT_THAT(messages, IsEmpty());
  EXPECT_THAT(HumanPieces(), IsEmpty());
}

}  // namespace
