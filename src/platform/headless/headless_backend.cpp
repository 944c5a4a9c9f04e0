/*
 * Plays a time-sorted queue of input steps into the base class's Report calls and logs what the
 * program hands back. The scripting calls build a Step and queue it through PushAt and Push; Wait
 * and Pump hand over what is due through Deliver. Idle only moves the clock, so a step it skips to
 * arrives at the next Pump or Wait. All of this shares one virtual clock, nowUs_, which moves only
 * in Wait, Idle and SetProgramTime.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <optional>
#include <utility>

HeadlessBackend::HeadlessBackend() : HeadlessBackend(Options{}) {}

HeadlessBackend::HeadlessBackend(Options options) : options_(options) {
  if (!options_.mouse) ReportNoMouse();
}

// --- the script ------------------------------------------------------------------

void HeadlessBackend::PushAt(std::uint64_t ms, Step step) {
  // A time already past becomes now, which is why the calls without a time can pass 0: with the
  // clock at 5000 us, ms 0 gives 5000 and ms 7 gives 7000.
  step.atUs = std::max(ms * 1000, nowUs_);
  Push(std::move(step));
}

// Takes atUs as given, without PushAt's clamp to the present, so a step left at the default 0 is
// due at once.
void HeadlessBackend::Push(Step step) {
  // Finds the first step strictly later, so equals keep their order: into 0, 5, 5, 9 a new 5 goes
  // just before the 9. A lower bound would turn keys pushed for the same moment around.
  const auto after = std::upper_bound(script_.begin(), script_.end(), step.atUs,
                                      [](std::uint64_t at, const Step& s) { return at < s.atUs; });
  script_.insert(after, std::move(step));
}

void HeadlessBackend::Keys(std::string_view codes) { KeysAt(0, codes); }

void HeadlessBackend::ExtendedKey(std::uint8_t scan) {
  // The length has to be passed along, because a view made from the bare pointer would end at the
  // leading zero.
  const char codes[2] = {0, static_cast<char>(scan)};
  Keys(std::string_view(codes, 2));
}

void HeadlessBackend::Mouse(std::uint16_t buttons, int x, int y) { MouseAt(0, buttons, x, y); }

void HeadlessBackend::Close() { CloseAt(0); }

void HeadlessBackend::CloseAt(std::uint64_t ms) {
  Step step;
  step.kind = Step::Close;
  PushAt(ms, std::move(step));
}

void HeadlessBackend::KeysAt(std::uint64_t ms, std::string_view codes) {
  Step step;
  step.kind = Step::KeyCodes;
  // The step needs its own copy: the view may point at storage gone before delivery, such as the
  // array in ExtendedKey.
  step.codes = std::string(codes);
  PushAt(ms, std::move(step));
}

void HeadlessBackend::MouseAt(std::uint64_t ms, std::uint16_t buttons, int x, int y) {
  Step step;
  step.kind = Step::MouseState;
  step.mouse = MouseSample{buttons, x, y};
  PushAt(ms, std::move(step));
}

void HeadlessBackend::PadAt(std::uint64_t ms, int pad, ::PadButton button, bool down) {
  Step step;
  step.kind = Step::PadButton;
  step.pad = pad;
  step.button = button;
  step.down = down;
  PushAt(ms, std::move(step));
}

void HeadlessBackend::StickAt(std::uint64_t ms, int pad, int x, int y) {
  Step step;
  step.kind = Step::PadStick;
  step.pad = pad;
  step.x = x;
  step.y = y;
  PushAt(ms, std::move(step));
}

void HeadlessBackend::PadRemovedAt(std::uint64_t ms, int pad) {
  Step step;
  step.kind = Step::PadRemoved;
  step.pad = pad;
  PushAt(ms, std::move(step));
}

std::size_t HeadlessBackend::PendingSteps() const { return script_.size(); }

void HeadlessBackend::Deliver(std::uint64_t until) {
  while (!script_.empty() && script_.front().atUs <= until) {
    Step step = std::move(script_.front());
    script_.pop_front();
    // Copied, not moved, as the switch below still reads the step.
    delivered_.push_back(step);
    switch (step.kind) {
      case Step::KeyCodes: ReportKeyCodes(step.codes); break;
      case Step::MouseState: {
        // A step holds the whole button state, while the base class is told of changes. With 1
        // held and 2 scripted, 2 & ~1 reports 2 down and 1 & ~2 reports 1 up; a button in both
        // states is not reported.
        const std::uint16_t before = MouseHeld().Buttons;
        ReportButtonDown(static_cast<std::uint16_t>(step.mouse.Buttons & ~before));
        ReportButtonUp(static_cast<std::uint16_t>(before & ~step.mouse.Buttons));
        ReportPointer(step.mouse.X, step.mouse.Y);
        break;
      }
      case Step::Close: ReportCloseRequest(); break;
      case Step::PadButton: ReportPadButton(step.pad, step.button, step.down); break;
      case Step::PadStick: ReportPadStick(step.pad, step.x, step.y); break;
      case Step::PadRemoved: ReportPadRemoved(step.pad); break;
    }
    idlePolls_ = 0;
  }
}

// --- what happened -------------------------------------------------------------------

const std::vector<HeadlessBackend::ToneEvent>& HeadlessBackend::Tones() const { return tones_; }
const std::vector<HeadlessBackend::WaitEvent>& HeadlessBackend::Waits() const { return waits_; }
const std::vector<HeadlessBackend::Step>& HeadlessBackend::Delivered() const { return delivered_; }
const std::vector<PixelRect>& HeadlessBackend::FrameChanges() const { return frameChanges_; }
const std::string& HeadlessBackend::ConsoleOutput() const { return console_; }
const std::vector<HeadlessBackend::ConsoleColourEvent>& HeadlessBackend::ConsoleColourLog() const {
  return colours_;
}
std::uint32_t HeadlessBackend::ConsoleClears() const { return clears_; }

void HeadlessBackend::ShowBoard(const BoardFacts& facts) { boards_.push_back({nowUs_, facts}); }

const std::vector<HeadlessBackend::BoardEvent>& HeadlessBackend::Boards() const { return boards_; }

bool HeadlessBackend::DisplayOpen() const { return displayOpen_; }
bool HeadlessBackend::PointerVisible() const { return pointerVisible_; }
MouseSample HeadlessBackend::MouseNow() const { return MouseHeld(); }
std::size_t HeadlessBackend::BufferedKeyCodes() const { return KeyCodesWaiting(); }
std::uint32_t HeadlessBackend::IdlePollsInARow() const { return idlePolls_; }

bool HeadlessBackend::SnapshotPng(const std::string& path) const {
  return WriteFramePng(CurrentFrame(), path);
}

// --- Backend ----------------------------------------------------------------------------

Adapter HeadlessBackend::DetectAdapter() { return options_.adapter; }

bool HeadlessBackend::OpenDisplay() {
  if (options_.displayFails) return false;
  displayOpen_ = true;
  return true;
}

void HeadlessBackend::CloseDisplay() { displayOpen_ = false; }

// Keeps the rectangle only; SnapshotPng takes its pixels from CurrentFrame().
void HeadlessBackend::PresentFrame(const Frame& /*frame*/, const PixelRect& changed) {
  frameChanges_.push_back(changed);
}

std::uint64_t HeadlessBackend::NowUs() { return nowUs_; }

void HeadlessBackend::Wait(std::uint32_t ms) {
  if (OnPoll) OnPoll(*this);
  if (OnWait) OnWait(*this, ms);
  // Logged before the clock moves, so atUs is the start: Wait(20) at 1000 us logs 1000 and ends at
  // 21000.
  waits_.push_back(WaitEvent{nowUs_, ms});
  // Input that falls due during the wait arrives during it: keys stay
  // buffered for the program's next read.
  nowUs_ += std::uint64_t{ms} * 1000;
  Deliver(nowUs_);
}

void HeadlessBackend::Pump() {
  if (OnPoll) OnPoll(*this);
  Deliver(nowUs_);
}

void HeadlessBackend::Idle() {
  if (OnPoll) OnPoll(*this);
  const std::optional<std::uint64_t> repeatUs = PadRepeatDueUs();
  if (!script_.empty() || repeatUs) {
    // Nothing happens until the next scripted step or repeat: skip straight
    // to it.
    std::uint64_t nextUs = script_.empty() ? *repeatUs : script_.front().atUs;
    if (repeatUs) nextUs = std::min(nextUs, *repeatUs);
    // A step may already be overdue, and the clock must not run back to it: at 5000 us, a step for
    // 3000 leaves it at 5000.
    nowUs_ = std::max(nowUs_, nextUs);
    return;
  }
  // Reached with an empty script and no repeat due. If the hook brings a step, a key code or a
  // close request, the poll ends without moving the clock or counting as idle.
  if (OnIdle) {
    OnIdle(*this);
    if (!script_.empty() || KeyCodesWaiting() != 0 || CloseRequestPending()) return;
  }
  // A fruitless poll costs 1 ms of virtual time, so the default limit of 100000 comes to 100
  // seconds. Only a delivered step resets the count; a Wait that brings nothing does not.
  nowUs_ += 1000;
  if (++idlePolls_ >= options_.maxIdlePolls) throw ScriptExhausted{nowUs_};
}

// Sets the clock outright, backwards too, and delivers nothing itself.
void HeadlessBackend::SetProgramTime(std::uint64_t us) { nowUs_ = us; }

void HeadlessBackend::SetPointerVisible(bool visible) { pointerVisible_ = visible; }

void HeadlessBackend::SetTone(std::uint16_t hz, std::uint64_t atUs) { tones_.push_back(ToneEvent{atUs, hz}); }

void HeadlessBackend::OfferMatch(std::string_view text) { offers_.emplace_back(text); }

const std::vector<std::string>& HeadlessBackend::MatchOffers() const { return offers_; }

void HeadlessBackend::ConsoleText(std::string_view bytes) { console_.append(bytes); }

void HeadlessBackend::ConsoleColours(std::uint8_t fg, std::uint8_t bg) {
  colours_.push_back(ConsoleColourEvent{console_.size(), fg, bg});
}

// The text collected so far stays, so the offsets in the colour log remain valid.
void HeadlessBackend::ConsoleClearScreen() { ++clears_; }

void HeadlessBackend::Say(std::string_view text, TextKind kind) {
  // Logged first, so that OnSay already finds the text in Texts().
  texts_.push_back({nowUs_, std::string(text), kind});
  if (OnSay) OnSay(text, kind);
}

const std::vector<HeadlessBackend::TextEvent>& HeadlessBackend::Texts() const { return texts_; }
