// The seeded monkey: the whole program on the headless backend, run again and
// again, fed with random key codes, extended keys and mouse states (sensible
// ones and nonsense alike) at every moment it polls, and now and then while it
// waits. After every poll and every wait - so after every turn - the board is
// checked against the rules: pieces are never removed or recoloured within a
// battle, only squares legal for their owner are taken, the centre is never
// taken on a battle's first move, a battle ends only when neither side can
// move and is scored by the difference in pieces. Each run must end with the
// farewell page, exit code 0 and its exit routine run; the frame may hold only
// palette indices. A run that stops making progress, or a program that stops
// polling altogether, is reported with the seed that led there.
//
// The input stream is fully determined by the seed. The program seeds its own
// tie-break draws from the clock, so the computer's choices among equally good
// squares (and with them the course of a match) vary between executions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/board.h"
#include "game/opponent.h"
#include "game/program.h"
#include "game/state.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/key_codes.h"
#include "platform/services.h"
#include "support/headless_run.h"
#include "support/scenario.h"

namespace {

constexpr std::uint8_t ArrowScans[] = {KeyUp, KeyLeft, KeyRight, KeyDown};

// The board as the independent model of the rules reads it.
using scenario::Position;

bool Playable(int col, int row) { return col >= 1 && col <= 5 && row >= 1 && row <= 5; }

std::string Describe(const Position& g) {
  std::string s;
  for (int row = 1; row <= 5; ++row) {
    for (int col = 1; col <= 5; ++col) s += ".HC?"[std::min<int>(g.owner[col][row], 3)];
    s += row < 5 ? "/" : "";
  }
  return s;
}

bool IsEasyArgument(const std::string& a) {
  if (a.size() != 4) return false;
  std::string up = a;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return up == "EASY";
}

struct Tally {
  std::uint64_t keyCodes = 0, extendedKeys = 0, mouseStates = 0;
  std::uint64_t runs = 0, closedRuns = 0, mouselessRuns = 0;
  std::uint64_t matchesEasy = 0, matchesNormal = 0, battles = 0;
  std::uint64_t humanPieces = 0, computerPieces = 0, checks = 0;
  std::uint64_t Inputs() const { return keyCodes + extendedKeys + mouseStates; }
};

// Ends the test process with a message when the program stops polling and
// waiting altogether (an endless loop that never asks for input).
class Watchdog {
 public:
  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  void Beat() { beats_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::uint64_t last = beats_.load();
    int silentSeconds = 0;
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
      const std::uint64_t now = beats_.load();
      silentSeconds = now == last ? silentSeconds + 1 : 0;
      last = now;
      if (silentSeconds >= 60) {
        std::fprintf(stderr, "monkey: the program has not polled for 60 s (%s)\n", what_.c_str());
        std::abort();
      }
    }
  }
  std::string what_;
  std::atomic<std::uint64_t> beats_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

class Monkey {
 public:
  Monkey(std::uint32_t seed, std::uint64_t budget, Watchdog& dog)
      : seed_(seed), budget_(budget), rng_(seed), dog_(dog) {}

  void Play() {
    while (tally.Inputs() < budget_ && faults.size() < MaxFaults) OneRun();
  }

  Tally tally;
  std::vector<std::string> faults;

 private:
  static constexpr std::size_t MaxFaults = 20;
  // Inputs without any visible progress (a board change, a score change, a
  // new screen) before a run counts as stuck.
  static constexpr std::uint64_t StuckAfter = 50000;

  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

  void Fault(const std::string& what) {
    if (faults.size() >= MaxFaults) return;
    std::ostringstream out;
    out << "seed " << seed_ << ", run " << tally.runs << ", input " << runInputs_ << ": " << what;
    faults.push_back(out.str());
  }

  std::vector<std::string> RandomArguments() {
    switch (Below(8)) {
      case 0:
      case 1:
      case 2: return {};
      case 3: return {"EASY"};
      case 4: return {Below(2) ? "easy" : "eAsY", "extra"};
      case 5: return {"EASY2"};
      case 6: return {"normal", "EASY"};
      default: {
        std::string junk(Below(400), ' ');
        for (char& c : junk) c = static_cast<char>(1 + Below(255));
        return {junk};
      }
    }
  }

  void OneRun() {
    HeadlessBackend::Options options;
    options.mouse = Below(6) != 0;
    HeadlessBackend io(options);
    const std::vector<std::string> args = RandomArguments();
    expectEasy_ = !args.empty() && IsEasyArgument(args[0]);
    // Some runs are ended from outside at a random moment, as by SIGTERM.
    closeAt_ = Below(8) == 0 ? 1 + Below(600) : 0;
    // Most runs seldom press Esc, so that matches get played to the end;
    // a few press it often.
    escPerMille_ = Below(10) == 0 ? 20 : 1;
    closing_ = false;
    runInputs_ = 0;
    progressAt_ = 0;
    haveBaseline_ = false;
    polled_ = false;
    lastBackground_ = 0xFF;
    ++tally.runs;
    if (!options.mouse) ++tally.mouselessRuns;

    io.OnIdle = [this](HeadlessBackend& b) {
      Observe(b);
      Feed(b, 1);
    };
    io.OnWait = [this](HeadlessBackend& b, std::uint32_t) {
      Observe(b);
      if (Below(4) == 0) Feed(b, 1 + Below(3));  // typed ahead during the wait
    };

    int code = -1;
    try {
      code = RunOnHeadless(io, ProgramSequence, args);
    } catch (const HeadlessBackend::ScriptExhausted&) {
      Fault("the program waited for input that never came");
    } catch (const std::exception& e) {
      Fault(std::string("exception: ") + e.what());
    }
    io.OnIdle = nullptr;
    io.OnWait = nullptr;
    dog_.Beat();
    CheckFrame();

    if (closing_) ++tally.closedRuns;
    if (code != 0) Fault("exit code " + std::to_string(code));
    if (scenario::CountOf(io.ConsoleOutput(), scenario::FarewellLine) != 1)
      Fault("the farewell page was written " +
            std::to_string(scenario::CountOf(io.ConsoleOutput(), scenario::FarewellLine)) + " times");
    if (io.DisplayOpen()) Fault("graphics mode still on after the end");
    // The mouse interface's exit routine resets the driver, which hides the
    // pointer.
    if (io.PointerVisible()) Fault("pointer still shown: the exit routine did not run");
    if (!io.Tones().empty() && io.Tones().back().hz != 0) Fault("the speaker still sounds after the end");
    if (polled_) {
      if (EasyLevel != expectEasy_) Fault("level does not follow the first argument");
      const bool easyWeights = HumanCellWeight == -2 && ComputerCellWeight == 1;
      const bool normalWeights = HumanCellWeight == -1 && ComputerCellWeight == 2;
      if (!(expectEasy_ ? easyWeights : normalWeights)) Fault("weights do not match the level");
    }
  }

  void Feed(HeadlessBackend& io, std::uint32_t count) {
    dog_.Beat();
    if (closing_) return;
    if (tally.Inputs() >= budget_ || (closeAt_ != 0 && runInputs_ >= closeAt_)) {
      closing_ = true;
      io.Close();
      return;
    }
    if (runInputs_ - progressAt_ > StuckAfter) {
      Fault("no progress for " + std::to_string(StuckAfter) + " inputs");
      closing_ = true;
      io.Close();
      return;
    }
    for (std::uint32_t i = 0; i < count; ++i) PushRandomInput(io);
  }

  void PushRandomInput(HeadlessBackend& io) {
    ++runInputs_;
    const std::uint32_t r = Below(1000);
    if (r < escPerMille_) {
      io.Keys(std::string(1, static_cast<char>(KeyEsc)));
      ++tally.keyCodes;
    } else if (r < 330) {
      io.ExtendedKey(ArrowScans[Below(4)]);
      ++tally.extendedKeys;
    } else if (r < 420) {
      io.Keys(std::string(1, static_cast<char>(KeyEnter)));
      ++tally.keyCodes;
    } else if (r < 470) {
      io.Keys(std::string(1, "yYnN"[Below(4)]));
      ++tally.keyCodes;
    } else if (r < 560) {
      // Any byte at all, 0 included: a lone 0 makes the next code a scan code.
      io.Keys(std::string(1, static_cast<char>(Below(256))));
      ++tally.keyCodes;
    } else if (r < 620) {
      io.ExtendedKey(static_cast<std::uint8_t>(Below(256)));
      ++tally.extendedKeys;
    } else {
      const std::uint16_t buttons = Below(10) < 6 ? 0 : static_cast<std::uint16_t>(1 + Below(7));
      int x = static_cast<int>(Below(640));
      int y = static_cast<int>(Below(480));
      if (Below(20) == 0) {  // far off the screen, as no real driver reports
        x = static_cast<int>(Below(70000)) - 35000;
        y = static_cast<int>(Below(70000)) - 35000;
      }
      io.Mouse(buttons, x, y);
      ++tally.mouseStates;
    }
  }

  void CheckFrame() {
    const Frame& frame = CurrentFrame();
    std::uint8_t high = frame.Background & 0xF0;
    for (const auto& line : frame.Pixels)
      for (const std::uint8_t p : line) high |= p & 0xF0;
    if (high != 0) Fault("a value outside the palette in the frame");
  }

  // The board as it stands, after checking what must hold of it at any time.
  Position ReadBoard() {
    // Before the program's first InitBoard the cells have no coordinates yet.
    if (GameBoard.Cells[6][6].Col == 6) boardInitialised_ = true;
    Position g{};
    for (int col = 0; col < 7; ++col) {
      for (int row = 0; row < 7; ++row) {
        const Cell& cell = GameBoard.Cells[col][row];
        if (boardInitialised_ && (cell.Col != col || cell.Row != row)) Fault("a cell lost its coordinates");
        if (cell.Owner > Computer) Fault("an owner outside 0..2");
        if (!Playable(col, row) && cell.Owner != Nobody) Fault("a border square taken");
        g.owner[col][row] = cell.Owner;
      }
    }
    return g;
  }

  void Observe(HeadlessBackend&) {
    dog_.Beat();
    polled_ = true;
    ++tally.checks;
    if (tally.checks % 4096 == 0) CheckFrame();
    if (CurrentFrame().Background != lastBackground_) {
      lastBackground_ = CurrentFrame().Background;
      progressAt_ = runInputs_;
    }

    const Position now = ReadBoard();
    if (!haveBaseline_) {
      // The board left over from an earlier run: nothing to compare yet.
      haveBaseline_ = true;
      board_ = now;
      boardFromThisRun_ = false;
      humanScore_ = HumanScore;
      computerScore_ = ComputerScore;
      return;
    }
    if (now != board_) {
      progressAt_ = runInputs_;
      CheckBoardChange(now);
      board_ = now;
    }
    if (HumanScore != humanScore_ || ComputerScore != computerScore_) {
      progressAt_ = runInputs_;
      CheckScoreChange(now);
      humanScore_ = HumanScore;
      computerScore_ = ComputerScore;
    }
  }

  void CheckBoardChange(const Position& now) {
    bool removed = false;
    for (int col = 1; col <= 5; ++col)
      for (int row = 1; row <= 5; ++row)
        if (board_.owner[col][row] != Nobody && now.owner[col][row] != board_.owner[col][row]) removed = true;
    if (removed) {
      // Only a fresh board may take pieces away, and only once the battle
      // is over. Keys typed ahead may have placed the human's opening piece
      // on it before the next poll.
      if (now.Count(Human) + now.Count(Computer) > 1) {
        Fault("a piece removed or recoloured: " + Describe(board_) + " -> " + Describe(now));
        return;
      }
      if (boardFromThisRun_ && !scenario::BattleOver(board_))
        Fault("a new board before the battle was over: " + Describe(board_));
      else if (boardFromThisRun_)
        ++tally.battles;
      board_ = Position{};
    }
    boardFromThisRun_ = true;

    std::vector<std::pair<int, int>> added;
    for (int col = 1; col <= 5; ++col)
      for (int row = 1; row <= 5; ++row)
        if (board_.owner[col][row] == Nobody && now.owner[col][row] != Nobody) added.emplace_back(col, row);
    // Every placement is followed by a wait (the computer's pause, its
    // flash) or a poll, so one observation sees at most one new piece.
    if (added.size() > 1) {
      Fault(std::to_string(added.size()) + " pieces placed at once: " + Describe(board_) + " -> " +
            Describe(now));
      return;
    }
    for (const auto& [col, row] : added) {
      const std::uint8_t owner = now.owner[col][row];
      if (!scenario::LegalFor(board_, Square{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)},
                              owner))
        Fault("an illegal square taken at " + std::to_string(col) + "," + std::to_string(row) + ": " +
              Describe(board_) + " -> " + Describe(now));
      if (col == 3 && row == 3 && board_.Count(Human) + board_.Count(Computer) == 0)
        Fault("the centre taken on a battle's first move");
      ++(owner == Human ? tally.humanPieces : tally.computerPieces);
    }
  }

  void CheckScoreChange(const Position& now) {
    if (HumanScore == 0 && ComputerScore == 0) return;  // a new match
    // The final screen shows no more than 7 points.
    const bool clamped = (HumanScore == 7 && humanScore_ > 7 && ComputerScore == computerScore_) ||
                         (ComputerScore == 7 && computerScore_ > 7 && HumanScore == humanScore_);
    if (clamped) return;
    if (!scenario::BattleOver(now)) {
      Fault("a battle scored before it was over: " + Describe(now));
      return;
    }
    const int h = now.Count(Human);
    const int c = now.Count(Computer);
    const unsigned wantHuman = humanScore_ + static_cast<unsigned>(h > c ? h - c : 0);
    const unsigned wantComputer = computerScore_ + static_cast<unsigned>(c > h ? c - h : 0);
    const auto matches = [](unsigned got, unsigned want) { return got == want || (want > 7 && got == 7); };
    if (!matches(HumanScore, wantHuman) || !matches(ComputerScore, wantComputer)) {
      std::ostringstream out;
      out << "score " << humanScore_ << ":" << computerScore_ << " became " << HumanScore << ":"
          << ComputerScore << " after " << h << " to " << c << " pieces";
      Fault(out.str());
    }
    if (HumanScore >= 7 || ComputerScore >= 7) ++(EasyLevel ? tally.matchesEasy : tally.matchesNormal);
  }

  const std::uint32_t seed_;
  const std::uint64_t budget_;
  std::mt19937 rng_;
  Watchdog& dog_;

  // The run in progress.
  bool expectEasy_ = false;
  std::uint64_t closeAt_ = 0;
  std::uint32_t escPerMille_ = 1;
  bool closing_ = false;
  bool polled_ = false;
  std::uint64_t runInputs_ = 0;
  std::uint64_t progressAt_ = 0;
  std::uint8_t lastBackground_ = 0xFF;
  bool haveBaseline_ = false;
  bool boardFromThisRun_ = false;
  bool boardInitialised_ = false;
  Position board_{};
  unsigned humanScore_ = 0;
  unsigned computerScore_ = 0;
};

// One seed per CTest case, so that the cases run in parallel; together they
// feed well over a million inputs.
constexpr std::uint64_t InputsPerSeed = 160000;

class MonkeyTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(MonkeyTest, RandomInputNeverBreaksTheRulesOrTheProgram) {
  const std::uint32_t seed = GetParam();
  Watchdog dog("seed " + std::to_string(seed));
  Monkey monkey(seed, InputsPerSeed, dog);
  monkey.Play();

  const Tally& t = monkey.tally;
  std::printf(
      "seed %u: %llu inputs (%llu key codes, %llu extended keys, %llu mouse states), %llu runs "
      "(%llu ended from outside, %llu without a mouse), matches won to 7: %llu easy, %llu "
      "normal, %llu battles, %llu human and %llu computer pieces, %llu checks\n",
      seed, static_cast<unsigned long long>(t.Inputs()), static_cast<unsigned long long>(t.keyCodes),
      static_cast<unsigned long long>(t.extendedKeys), static_cast<unsigned long long>(t.mouseStates),
      static_cast<unsigned long long>(t.runs), static_cast<unsigned long long>(t.closedRuns),
      static_cast<unsigned long long>(t.mouselessRuns), static_cast<unsigned long long>(t.matchesEasy),
      static_cast<unsigned long long>(t.matchesNormal), static_cast<unsigned long long>(t.battles),
      static_cast<unsigned long long>(t.humanPieces), static_cast<unsigned long long>(t.computerPieces),
      static_cast<unsigned long long>(t.checks));

  EXPECT_TRUE(monkey.faults.empty()) << [&] {
    std::string all;
    for (const std::string& f : monkey.faults) all += f + "\n";
    return all;
  }();
  // The monkey must have played, not just sat at the questions.
  EXPECT_GE(t.Inputs(), InputsPerSeed);
  EXPECT_GE(t.matchesEasy, 3u);
  EXPECT_GE(t.matchesNormal, 3u);
  EXPECT_GE(t.battles, 50u);
  EXPECT_GE(t.closedRuns, 5u);
}

// The release build plays every seed. Under the sanitizers a run costs
// about eight times as much, and what they look for (memory and undefined
// behaviour on the program's paths) three seeds' runs reach as well: each
// seed plays some 230 runs through every screen.
#if defined(__SANITIZE_ADDRESS__)
#define KELMORY_MONKEY_SEEDS 1u, 2u, 3u
#else
#define KELMORY_MONKEY_SEEDS 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u
#endif
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Values(KELMORY_MONKEY_SEEDS),
                         [](const ::testing::TestParamInfo<std::uint32_t>& p) {
                           return "Seed" + std::to_string(p.param);
                         });

}  // namespace
