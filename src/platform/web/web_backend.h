// The browser backend: the 640x480 frame on the page's canvas, keys and the
// pointer from the page's events, the speaker in an AudioWorklet and the
// console as text in the page. The program runs on the page's main thread;
// Idle and Wait hand control back to the page (the build suspends the program
// there), which is where input arrives and frames are shown. A page has no
// request to close the program from outside: none is ever reported.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/backend.h"
#include "platform/frame_queue.h"
#include "platform/idle_streak.h"
#include "platform/program_clock.h"
#include "platform/web/web_keys.h"

class WebBackend : public Backend {
 public:
  // The page's event handlers reach the one backend alive.
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;
  static WebBackend* Running() { return running_; }

  // --- input: what the page reports (called from its event handlers while
  // the program is suspended), and the pointer's look --------------------------
  WebKeyResult KeyDown(const WebKeyPress& press);
  void PointerMoved(int x, int y);
  // The buttons held now (MouseSample bits); the change is reported as presses
  // and releases.
  void ButtonsChanged(std::uint16_t held);
  // A pad's control went down or up, its left stick moved, the pad went
  // (`pad`: the Gamepad API's index).
  void PadButtonChanged(int pad, PadButton button, bool down);
  void PadStickMoved(int pad, int x, int y);
  void PadGone(int pad);
  void SetPointerVisible(bool visible) override;

  // --- the canvas ----------------------------------------------------------------
  Adapter DetectAdapter() override;
  bool OpenDisplay() override;
  void CloseDisplay() override;
  void PresentFrame(const Frame& frame, const PixelRect& changed) override;
  // The page's grid for screen readers (grid.js) shows it at once.
  void ShowBoard(const BoardFacts& facts) override;

  // --- time: the program's clock, and the page's turns ----------------------------
  std::uint64_t NowUs() override;
  void Wait(std::uint32_t ms) override;
  void Pump() override;
  void Idle() override;
  void SetProgramTime(std::uint64_t us) override;

  // --- the speaker and the console text --------------------------------------------
  void SetTone(std::uint16_t hz, std::uint64_t atUs) override;
  void ConsoleText(std::string_view bytes) override;
  void ConsoleColours(std::uint8_t fg, std::uint8_t bg) override;
  void ConsoleClearScreen() override;
  // The program has ended: what it told last, not yet due, is told now.
  void TellTheRest() { frames_.ReleaseAllBeside(); }
  // The page's "Share" control (share.js).
  void OfferMatch(std::string_view text) override;
  // The page's live regions (announce.js).
  void Say(std::string_view text, TextKind kind) override;

 private:
  void PointerPlaced() override;
  std::uint64_t RealUs() const;
  // Hands control to the page for up to `ms` milliseconds (-1: no end of
  // its own); input ends it early when `wakeOnInput`.
  void Sleep(std::int64_t ms, bool wakeOnInput);
  // Shows the frames whose time has come (and the first one once the
  // canvas is there).
  void PresentDue();
  void Present(const Frame& frame, const PixelRect& changed);
  // Sleeps until real time reaches `us` from now, at most (waking on input
  // when `wakeOnInput`).
  void SleepUs(std::uint64_t us, bool wakeOnInput);

  static WebBackend* running_;
  ProgramClock clock_;
  std::uint64_t lastYieldUs_ = 0;
  // Grows whenever anything happens (input, a frame handed over or shown, a
  // wait, a tone): Idle calls with no change between them are a streak.
  std::uint64_t activity_ = 0;
  IdleStreak idle_;

  bool displayOpen_ = false;
  // The canvas's R, G, B, A bytes, from the first frame shown on (that one
  // is converted whole).
  std::unique_ptr<std::uint32_t[]> rgba_;
  FrameQueue frames_;         // each frame handed over, shown at its time
  bool mustPresent_ = false;  // the canvas is new: show the last frame
  bool rgbaWhole_ = false;    // rgba_ and the canvas hold the frame shown last

  std::uint8_t consoleFg_ = 7, consoleBg_ = 0;
};
