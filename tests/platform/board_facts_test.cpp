// The board's facts (TellBoard, services.h) reach the backend with the frame,
// before it takes control, and only when they changed.
#include "platform/board_facts.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/services.h"
#include "support/headless_run.h"

namespace {

BoardFacts WithRed(int col, int row) {
  BoardFacts facts;
  facts.At(col, row) = SquareFact::Red;
  return facts;
}

std::vector<BoardFacts> Handed(const HeadlessBackend& backend) {
  std::vector<BoardFacts> out;
  for (const HeadlessBackend::BoardEvent& e : backend.Boards()) out.push_back(e.facts);
  return out;
}

TEST(BoardFacts, SquaresAreAddressedByColumnFromTheLeftAndRowFromTheTop) {
  BoardFacts facts;
  facts.At(5, 1) = SquareFact::Blue;
  facts.At(1, 5) = SquareFact::Blocked;
  EXPECT_EQ(facts.squares[0][4], SquareFact::Blue);
  EXPECT_EQ(facts.squares[4][0], SquareFact::Blocked);
  EXPECT_EQ(facts.squares[2][2], SquareFact::Open);
  EXPECT_FALSE(facts.HasHighlight());
  facts.highlightCol = 3;
  EXPECT_FALSE(facts.HasHighlight());
  facts.highlightRow = 2;
  EXPECT_TRUE(facts.HasHighlight());
}

TEST(BoardFacts, HandedOverBeforeTheBackendTakesControlOnlyWhenTheyChanged) {
  HeadlessBackend backend;
  std::vector<std::size_t> atWait;  // facts handed over when each wait begins
  backend.OnWait = [&](HeadlessBackend& b, std::uint32_t) { atWait.push_back(b.Boards().size()); };
  std::vector<std::size_t> after;  // after each service call
  RunOnHeadless(backend, [&] {
    const auto seen = [&] { after.push_back(backend.Boards().size()); };
    WaitMs(1);  // nothing told yet: nothing to hand over
    seen();
    TellBoard(WithRed(1, 1));
    seen();  // told, not yet handed over
    WaitMs(1);
    seen();
    TellBoard(WithRed(1, 1));  // the same again
    KeyWaiting();
    seen();
    TellBoard(WithRed(2, 1));  // changed and changed back before the backend has control
    TellBoard(WithRed(1, 1));
    KeyWaiting();
    seen();
    BoardFacts highlighted = WithRed(1, 1);
    highlighted.highlightCol = 4;
    highlighted.highlightRow = 5;
    TellBoard(highlighted);
    ToneOn(440);
    seen();
    ToneOff();
  });
  EXPECT_EQ(after, (std::vector<std::size_t>{0, 0, 1, 1, 1, 2}));
  EXPECT_EQ(atWait, (std::vector<std::size_t>{0, 1}));
  BoardFacts highlighted = WithRed(1, 1);
  highlighted.highlightCol = 4;
  highlighted.highlightRow = 5;
  EXPECT_EQ(Handed(backend), (std::vector<BoardFacts>{WithRed(1, 1), highlighted}));
}

TEST(BoardFacts, AFreshRunStartsWithNothingTold) {
  HeadlessBackend first;
  RunOnHeadless(first, [] {
    TellBoard(WithRed(3, 3));
    WaitMs(1);
  });
  ASSERT_EQ(first.Boards().size(), 1u);
  // The same facts in the next run are news to its backend; a run that tells
  // nothing hands nothing over.
  HeadlessBackend second;
  RunOnHeadless(second, [] {
    TellBoard(WithRed(3, 3));
    WaitMs(1);
  });
  EXPECT_EQ(Handed(second), (std::vector<BoardFacts>{WithRed(3, 3)}));
  HeadlessBackend silent;
  RunOnHeadless(silent, [] { WaitMs(1); });
  EXPECT_TRUE(silent.Boards().empty());
}

}  // namespace
