/*
 * Holds the input state that the polling services read and the Report calls fill. A reported fact
 * changes the state first (key queue, mouse, press latch, pads or close flag) and is then told to
 * the listener, if there is one. A journal's facts come in through ApplyJournalFact, which uses
 * the same private steps but tells the listener nothing. While inputFromJournal_ is set, the
 * Report calls take nothing but a close request. The pads are merged into one held state, and its
 * changes become facts and then key codes through padMapping_.
 */
#include "platform/backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/graphics/surface.h"

namespace {
Backend* installed = nullptr;

InputFact Fact(InputFact::Kind kind) {
  InputFact fact;
  fact.kind = kind;
  return fact;
}
}  // namespace

Backend& CurrentBackend() {
  if (installed == nullptr) {
    // A platform call before start-up is a programming error, not a user's.
    std::fputs("kelmory: no backend installed\n", stderr);
    std::abort();
  }
  return *installed;
}

void InstallBackend(Backend* backend) { installed = backend; }

Backend* InstalledBackend() { return installed; }

// --- the key queue, the press latch and the close request, for every backend -------

bool Backend::PopKeyCode(std::uint8_t& code) {
  if (keyCodesRead_ == keyCodes_.size()) return false;
  code = static_cast<std::uint8_t>(keyCodes_[keyCodesRead_++]);
  // Once the last byte is read, string and index both restart at zero, so a drained queue leaves
  // no read bytes behind.
  if (keyCodesRead_ == keyCodes_.size()) {
    keyCodes_.clear();
    keyCodesRead_ = 0;
  }
  return true;
}

MouseSample Backend::ReadMouse() const {
  MouseSample sample = mouse_;
  // A click pressed and released between two statuses has left mouse_.Buttons at 0 but the latch
  // at 1, so the sample still shows 1.
  sample.Buttons |= pressedSinceStatus_;
  return sample;
}

MouseSample Backend::TakeMouseStatus() {
  // Must be read before the latch is cleared, or a quick click would be lost.
  const MouseSample status = ReadMouse();
  pressedSinceStatus_ = 0;
  // Kept without the latch: after a quick left click the next ReadMouse gives 0, equal to the 0
  // kept here, so the click does not count as a change again.
  heldAtStatus_ = mouse_;
  return status;
}

bool Backend::MouseChangedSinceStatus() const {
  const MouseSample now = ReadMouse();
  return now.Buttons != heldAtStatus_.Buttons || now.X != heldAtStatus_.X || now.Y != heldAtStatus_.Y;
}

void Backend::WarpPointer(int x, int y) {
  // Moved first, because PointerPlaced works from the clamped position in MouseHeld().
  MovePointer(x, y);
  PointerPlaced();
}

bool Backend::TakeCloseRequest() {
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

// --- what backends report ------------------------------------------------------------

void Backend::ReportKeyCodes(std::string_view codes) {
  if (codes.empty()) return;
  if (inputFromJournal_) {
    // Only a report of exactly this one byte asks to close; an Esc within a longer report is
    // dropped with the rest.
    if (codes == "\x1b") ReportCloseRequest();
    return;
  }
  QueueKeyCodes(codes);
  if (listener_ != nullptr) {
    InputFact fact = Fact(InputFact::Kind::KeyCodes);
    fact.codes = codes;
    Notify(fact);
  }
}

void Backend::ReportPointer(int x, int y) {
  if (inputFromJournal_) return;
  const int heldX = mouse_.X, heldY = mouse_.Y;
  MovePointer(x, y);
  // Compared after clamping, so a pointer pushed further past the edge it already rests on gives
  // no fact.
  if (listener_ != nullptr && (mouse_.X != heldX || mouse_.Y != heldY)) {
    InputFact fact = Fact(InputFact::Kind::Pointer);
    fact.x = mouse_.X;
    fact.y = mouse_.Y;
    Notify(fact);
  }
}

void Backend::ReportButtonDown(std::uint16_t button) {
  if (inputFromJournal_ || button == 0) return;
  PressButtons(button);
  if (listener_ != nullptr) {
    InputFact fact = Fact(InputFact::Kind::ButtonDown);
    fact.buttons = button;
    Notify(fact);
  }
}

void Backend::ReportButtonUp(std::uint16_t button) {
  if (inputFromJournal_ || (mouse_.Buttons & button) == 0) return;
  ReleaseButtons(button);
  if (listener_ != nullptr) {
    InputFact fact = Fact(InputFact::Kind::ButtonUp);
    fact.buttons = button;
    Notify(fact);
  }
}

void Backend::ReportCloseRequest() {
  closeRequested_ = true;
  // The flag is set even while a journal plays, but the listener is not told then.
  if (listener_ != nullptr && !inputFromJournal_) Notify(Fact(InputFact::Kind::CloseRequest));
}

void Backend::ReportPadButton(int pad, PadButton button, bool down) {
  if (inputFromJournal_) return;
  const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(button));
  PadHeld& held = pads_[pad];
  held.buttons = static_cast<std::uint8_t>(down ? held.buttons | bit : held.buttons & ~bit);
  PadsChanged();
}

void Backend::ReportPadStick(int pad, int x, int y) {
  if (inputFromJournal_) return;
  pads_[pad].stick = StickDirection(x, y);
  PadsChanged();
}

void Backend::ReportPadRemoved(int pad) {
  // The pad is erased before the merge, so whatever it alone held comes out as released.
  if (inputFromJournal_ || pads_.erase(pad) == 0) return;
  PadsChanged();
}

void Backend::PadsChanged() {
  PadHeld now;
  for (const auto& [id, held] : pads_) {
    now.buttons |= held.buttons;
    // The map runs in ascending pad number, so the lowest-numbered pad with its stick out of
    // centre decides.
    if (now.stick == PadDirection::None) now.stick = held.stick;
  }
  // Releases before presses, the stick last: a control moved from one pad to
  // another between two reports stays held.
  for (const bool down : {false, true}) {
    for (int b = 0; b < PadButtonCount; ++b) {
      const bool was = (padsHeld_.buttons >> b & 1) != 0, is = (now.buttons >> b & 1) != 0;
      // With button 0 held before and button 1 now, the first pass tells only the release of 0 and
      // the second only the press of 1.
      if (was == is || is != down) continue;
      InputFact fact = Fact(down ? InputFact::Kind::PadButtonDown : InputFact::Kind::PadButtonUp);
      fact.pad = static_cast<std::uint8_t>(b);
      // Brings padsHeld_ up to date, so the next comparison starts from what was last told.
      ApplyPadFact(fact);
      if (listener_ != nullptr) Notify(fact);
    }
  }
  if (now.stick != padsHeld_.stick) {
    InputFact fact = Fact(InputFact::Kind::PadStick);
    fact.pad = static_cast<std::uint8_t>(now.stick);
    ApplyPadFact(fact);
    if (listener_ != nullptr) Notify(fact);
  }
}

void Backend::ApplyPadFact(const InputFact& fact) {
  std::string keys;
  switch (fact.kind) {
    case InputFact::Kind::PadButtonDown:
      padsHeld_.buttons = static_cast<std::uint8_t>(padsHeld_.buttons | 1u << fact.pad);
      padMapping_.Press(static_cast<PadButton>(fact.pad), keys);
      break;
    case InputFact::Kind::PadButtonUp:
      padsHeld_.buttons = static_cast<std::uint8_t>(padsHeld_.buttons & ~(1u << fact.pad));
      padMapping_.Release(static_cast<PadButton>(fact.pad));
      break;
    case InputFact::Kind::PadStick:
      padsHeld_.stick = static_cast<PadDirection>(fact.pad);
      padMapping_.Stick(padsHeld_.stick, keys);
      break;
    default: return;
  }
  // These codes are not told to the listener: the pad fact is, and playing it back through here
  // queues them again.
  QueueKeyCodes(keys);
}

void Backend::TickPads(std::uint64_t nowUs) {
  std::string keys;
  padMapping_.Tick(nowUs, keys);
  QueueKeyCodes(keys);
}

// --- the journal -----------------------------------------------------------------------

// The pads stay as the journal left them: the first report after it tells
// the change from there, so that the journal kept from then on plays again.
void Backend::TakeInputFromJournal(bool fromJournal) { inputFromJournal_ = fromJournal; }

void Backend::ApplyJournalFact(const InputFact& fact) {
  switch (fact.kind) {
    case InputFact::Kind::KeyCodes: QueueKeyCodes(fact.codes); break;
    case InputFact::Kind::Pointer:
      MovePointer(fact.x, fact.y);
      PointerPlaced();
      break;
    case InputFact::Kind::ButtonDown: PressButtons(fact.buttons); break;
    case InputFact::Kind::ButtonUp: ReleaseButtons(fact.buttons); break;
    case InputFact::Kind::CloseRequest: closeRequested_ = true; break;
    case InputFact::Kind::PadButtonDown:
    case InputFact::Kind::PadButtonUp:
    case InputFact::Kind::PadStick: ApplyPadFact(fact); break;
  }
}

// Callers check listener_ for null first.
void Backend::Notify(const InputFact& fact) { listener_->Fact(fact); }

// --- the key queue, the pointer and the press latch, for every backend ------------------

void Backend::QueueKeyCodes(std::string_view codes) {
  // What was read goes once it is half the queue: a queue never emptied
  // does not grow for ever.
  if (keyCodesRead_ > 0 && keyCodesRead_ >= keyCodes_.size() / 2) {
    // With 6 of 10 bytes read, 6 >= 5 holds: the 4 unread bytes move to the front and the index
    // returns to 0.
    keyCodes_.erase(0, keyCodesRead_);
    keyCodesRead_ = 0;
  }
  keyCodes_ += codes;
}

void Backend::MovePointer(int x, int y) {
  mouse_.X = std::clamp(x, 0, ScreenWidth - 1);
  mouse_.Y = std::clamp(y, 0, ScreenHeight - 1);
}

void Backend::PressButtons(std::uint16_t buttons) {
  mouse_.Buttons |= buttons;
  pressedSinceStatus_ |= buttons;
}

// Leaves pressedSinceStatus_ alone, so a release before the next status does not wipe out the
// press.
void Backend::ReleaseButtons(std::uint16_t buttons) {
  mouse_.Buttons &= static_cast<std::uint16_t>(~buttons);
}
