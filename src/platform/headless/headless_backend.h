// A backend without a window, for tests: a virtual clock, scripted keys and
// mouse states, and logs of tones, console text and waits. A whole scripted
// run of the program takes milliseconds of real time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics/surface.h"

class HeadlessBackend : public Backend {
 public:
  struct Options {
    Adapter adapter = Adapter::Vga;
    bool mouse = true;
    bool displayFails = false;  // OpenDisplay answers false
    // Idle polls in a row with nothing scripted and no OnIdle input before the
    // run is declared stuck (ScriptExhausted is thrown).
    std::uint32_t maxIdlePolls = 100000;
  };

  // One scripted input. Delivered when the program next polls (takes events)
  // at or after `atUs` on the virtual clock.
  struct Step {
    enum Kind { KeyCodes, MouseState, Close, PadButton, PadStick, PadRemoved } kind = KeyCodes;
    std::string codes;  // KeyCodes: raw DOS key-code bytes, in order
    MouseSample mouse;  // MouseState: the new buttons and position
    // PadButton, PadStick, PadRemoved: which pad; its button and whether it
    // went down, or its stick's axes.
    int pad = 0;
    ::PadButton button = ::PadButton::South;
    bool down = false;
    int x = 0, y = 0;
    std::uint64_t atUs = 0;
  };

  struct ToneEvent {
    std::uint64_t atUs;
    std::uint16_t hz;  // 0: off
    bool operator==(const ToneEvent&) const = default;
  };
  struct WaitEvent {
    std::uint64_t atUs;
    std::uint32_t ms;
  };
  struct TextEvent {
    std::uint64_t atUs;
    std::string text;
    TextKind kind;
    bool operator==(const TextEvent&) const = default;
  };
  struct BoardEvent {
    std::uint64_t atUs;
    BoardFacts facts;
  };
  struct ConsoleColourEvent {
    std::size_t offset;  // position in ConsoleOutput() where it took effect
    std::uint8_t fg, bg;
  };

  // Thrown out of a polling service when the program waits for input that
  // the script will never give.
  struct ScriptExhausted {
    std::uint64_t atUs;
  };

  HeadlessBackend();
  explicit HeadlessBackend(Options options);

  // --- the script --------------------------------------------------------------
  void Push(Step step);
  // Steps are delivered in time order; steps due at the same time in the
  // order they were pushed.
  // Convenience: key-code bytes as typed ("y", "\r", "\x1b"), an extended key
  // (0 then the scan code), a mouse state, a close request (window closed,
  // SIGTERM) - each at the next poll, or at a virtual time in milliseconds.
  void Keys(std::string_view codes);
  void ExtendedKey(std::uint8_t scan);
  void Mouse(std::uint16_t buttons, int x, int y);
  void Close();
  void CloseAt(std::uint64_t ms);
  void KeysAt(std::uint64_t ms, std::string_view codes);
  void MouseAt(std::uint64_t ms, std::uint16_t buttons, int x, int y);
  // A gamepad: a control down or up, its left stick's axes, the pad gone.
  void PadAt(std::uint64_t ms, int pad, ::PadButton button, bool down);
  void StickAt(std::uint64_t ms, int pad, int x, int y);
  void PadRemovedAt(std::uint64_t ms, int pad);
  std::size_t PendingSteps() const;

  // Called whenever the program polls and nothing is left in the script (with
  // steps left, an idle poll skips the clock to the next one): a test can look
  // at the frame and push the next input here.
  std::function<void(HeadlessBackend&)> OnIdle;
  // Called at the start of every Wait (before the clock advances), with the
  // frame as it stands: the moment a person would see it.
  std::function<void(HeadlessBackend&, std::uint32_t ms)> OnWait;
  // Called at the start of every Pump, Idle and Wait, before anything else:
  // once for each time the program polls.
  std::function<void(HeadlessBackend&)> OnPoll;

  // --- each device, and what happened on it ----------------------------------------
  // The virtual clock: waits advance it, idle polls skip to the next step
  // (or to a held pad direction's next repeat, when that comes first).
  std::uint64_t NowUs() override;
  void Wait(std::uint32_t ms) override;
  const std::vector<WaitEvent>& Waits() const;
  void Pump() override;
  void Idle() override;
  // A journal being played sets the virtual clock.
  void SetProgramTime(std::uint64_t us) override;
  // The steps delivered so far, in order.
  const std::vector<Step>& Delivered() const;
  // Idle polls in a row without input so far (reset by every delivered step).
  std::uint32_t IdlePollsInARow() const;
  // Key-code bytes delivered but not yet read by the program.
  std::size_t BufferedKeyCodes() const;
  MouseSample MouseNow() const;  // as scripted (ReadMouse adds presses not yet reported)

  // The display: the adapter found, open or not, the frames handed over.
  Adapter DetectAdapter() override;
  bool OpenDisplay() override;
  void CloseDisplay() override;
  bool DisplayOpen() const;
  void PresentFrame(const Frame& frame, const PixelRect& changed) override;
  // The changed parts of the frames handed over, in order.
  const std::vector<PixelRect>& FrameChanges() const;
  // Writes the current frame as PNG.
  bool SnapshotPng(const std::string& path) const;
  void SetPointerVisible(bool visible) override;
  bool PointerVisible() const;

  // The board's facts, each handed over, in order.
  void ShowBoard(const BoardFacts& facts) override;
  const std::vector<BoardEvent>& Boards() const;

  // The speaker.
  void SetTone(std::uint16_t hz, std::uint64_t atUs) override;
  const std::vector<ToneEvent>& Tones() const;

  // The matches offered for sharing, in order (an empty one withdraws).
  void OfferMatch(std::string_view text) override;
  const std::vector<std::string>& MatchOffers() const;

  // The console.
  void ConsoleText(std::string_view bytes) override;
  const std::string& ConsoleOutput() const;
  void ConsoleColours(std::uint8_t fg, std::uint8_t bg) override;
  const std::vector<ConsoleColourEvent>& ConsoleColourLog() const;
  void ConsoleClearScreen() override;
  std::uint32_t ConsoleClears() const;

  // The text channel: every text told, in order; each also handed to
  // OnSay, when set, as it comes (a test can pass it on to another device).
  void Say(std::string_view text, TextKind kind) override;
  std::function<void(std::string_view text, TextKind kind)> OnSay;
  const std::vector<TextEvent>& Texts() const;

 private:
  // A step of the script's own calls, at ms (now, if that has passed).
  void PushAt(std::uint64_t ms, Step step);
  // Delivers every step due at the virtual time `until`.
  void Deliver(std::uint64_t until);

  Options options_;
  std::uint64_t nowUs_ = 0;
  std::deque<Step> script_;  // sorted by atUs, pushing order among equals
  bool displayOpen_ = false;
  bool pointerVisible_ = false;
  std::uint32_t idlePolls_ = 0;
  std::vector<Step> delivered_;
  std::vector<ToneEvent> tones_;
  std::vector<WaitEvent> waits_;
  std::vector<PixelRect> frameChanges_;
  std::vector<BoardEvent> boards_;
  std::vector<std::string> offers_;
  std::string console_;
  std::vector<ConsoleColourEvent> colours_;
  std::uint32_t clears_ = 0;
  std::vector<TextEvent> texts_;
};
