// The one seam between the platform layer and whatever shows the frame, plays
// the speaker and delivers input: a desktop window (SDL2), a headless test
// double and a browser page. Everything above this seam (the graphics
// library, the services, the game) is the same for all of them.
//
// A new backend is one folder under src/platform/ with its own CMakeLists.txt,
// a class derived from Backend, and (if it runs the program) a definition of
// PlatformMain (platform/entry.h). It is device glue: it shows the frames it
// is handed, plays tone changes at their times, reports input as facts (key
// codes typed, a button went down or up, the pointer moved, the user asked to
// close) and sleeps. The key queue, the pointer kept on the screen, the press
// latch and the close flag the services read are kept once, here in Backend;
// the services hand the frame over with what changed in it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/board_facts.h"
#include "platform/graphics/surface.h"
#include "platform/pad_mapping.h"

// What adapter detection finds. The display backend answers it; tests can make
// it answer anything to reach every start-up outcome.
enum class Adapter {
  None,        // no graphics at all (no display)
  Ega,         // built-in driver, but not VGA (display too small for 640x480)
  Vga,         // built-in driver, 640x480 in 16 colours
  NotBuiltIn,  // an adapter whose driver is not built in (CGA, Hercules, ...)
};

struct MouseSample {
  std::uint16_t Buttons = 0;  // 1 left, 2 right, 4 middle
  int X = 0;                  // logical 640x480 pixels
  int Y = 0;
};

// One fact of input as a backend reports it, and as a run's journal keeps it.
struct InputFact {
  enum class Kind : std::uint8_t {
    KeyCodes,
    Pointer,
    ButtonDown,
    ButtonUp,
    CloseRequest,
    PadButtonDown,
    PadButtonUp,
    PadStick
  };
  Kind kind = Kind::KeyCodes;
  std::string codes;          // KeyCodes: bytes of the key-code stream
  int x = 0, y = 0;           // Pointer: where it is now, on the screen
  std::uint16_t buttons = 0;  // ButtonDown, ButtonUp: MouseSample::Buttons bits
  // PadButtonDown, PadButtonUp: a PadButton, held on any pad or on none;
  // PadStick: the PadDirection of the pads' sticks.
  std::uint8_t pad = 0;
};

// Told each fact of input as it is taken (a run's journal).
class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void Fact(const InputFact& fact) = 0;
};

// How a text of the game's text channel is told (Backend::Say).
enum class TextKind : std::uint8_t {
  Polite,   // in its turn, after what is being told
  Refusal,  // a key or click the game refused: told at once where it can be
};

class Backend {
 public:
  virtual ~Backend() = default;

  // --- display -----------------------------------------------------------
  virtual Adapter DetectAdapter() = 0;
  // Graphics mode on (the frame is shown from now on) / back to text mode.
  // False when the display could not be set up (reported as out of memory).
  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;
  // The frame to show (it stays in place): `changed` holds every pixel that
  // changed since it was last handed over. Handed over before the backend
  // gets control (to take events, yield, wait or sound), and only when it
  // changed; the backend shows it then or when it is due (at most once a
  // refresh, say), also while its display is not open yet.
  virtual void PresentFrame(const Frame& frame, const PixelRect& changed) = 0;

  // --- time and waiting ----------------------------------------------------
  // Monotonic microseconds since the backend started (virtual when headless).
  virtual std::uint64_t NowUs() = 0;
  //
  // The game blocks in tight polling loops (wait for a key, for a click, for
  // the end of a tune) that call Pump/Idle/Wait over and over. A backend must
  // therefore yield in Idle() and Wait(), never spin: on a desktop, sleep
  // until input arrives or the deadline comes; in a browser page, hand control
  // back to the page's event loop so that it can deliver input and draw.
  //
  // Returns after `ms` milliseconds; takes events and presents a changed frame
  // meanwhile. May return early once a close request is pending (the caller
  // checks TakeCloseRequest and waits out the rest if the program goes on).
  virtual void Wait(std::uint32_t ms) = 0;
  // Takes pending events (keys, mouse, close requests) without waiting and
  // presents a changed frame when one is due.
  virtual void Pump() = 0;
  // A polling service found nothing to do: the backend yields (until input
  // arrives or a short while passes) before the service polls again. A
  // program that keeps polling with nothing happening is waiting for input:
  // the desktop backend then sleeps until input, a window change or a close
  // request comes, and only a frame still to show or a sound still playing
  // wakes it earlier.
  virtual void Idle() = 0;

  // --- keyboard --------------------------------------------------------------
  // Next byte of the DOS key-code stream (an extended key gives 0, then its
  // scan code), or false when none is waiting. Does not pump.
  bool PopKeyCode(std::uint8_t& code);

  // --- mouse -----------------------------------------------------------------
  bool MouseAvailable() const { return mouseAvailable_; }
  // The buttons held now, plus any pressed since the mouse driver last
  // reported a status (so that a click quicker than the polling is still
  // seen once), and the position. Reading does not change it.
  MouseSample ReadMouse() const;
  // The mouse driver reports a status: ReadMouse, and the presses so far
  // count as seen.
  MouseSample TakeMouseStatus();
  // False while the mouse is as the last status left it (the buttons held and
  // the position then, no press since): a program polling the status finds
  // nothing new.
  bool MouseChangedSinceStatus() const;
  virtual void SetPointerVisible(bool visible) = 0;
  // The program places the pointer (kept on the screen, as input is).
  void WarpPointer(int x, int y);

  // --- gamepads (platform/pad_mapping.h: what they give the game) ------------
  // A poll has returned at program time `nowUs`: a held direction repeats.
  void TickPads(std::uint64_t nowUs);
  // When a held direction repeats next (program time): a backend whose
  // program waits for input wakes by then.
  std::optional<std::uint64_t> PadRepeatDueUs() const { return padMapping_.RepeatDueUs(); }

  // --- speaker ---------------------------------------------------------------
  // The speaker sounds `hz` (0: silent) from time `atUs` (NowUs clock) on.
  virtual void SetTone(std::uint16_t hz, std::uint64_t atUs) = 0;

  // --- the board as facts (platform/board_facts.h) ------------------------------
  // What the board shows changed: handed over with the frame that shows it,
  // once a change. A backend that has only the picture to offer ignores it.
  virtual void ShowBoard(const BoardFacts& facts) { static_cast<void>(facts); }

  // --- text console ----------------------------------------------------------
  virtual void ConsoleText(std::string_view bytes) = 0;  // '\n' ends a line
  virtual void ConsoleColours(std::uint8_t fg, std::uint8_t bg) = 0;
  virtual void ConsoleClearScreen() = 0;

  // --- a shared match ------------------------------------------------------------
  // The match that just ended as a link's text, for the player to share
  // (empty: none any more). A backend without a way to share ignores it.
  virtual void OfferMatch(std::string_view /*text*/) {}

  // --- text channel ------------------------------------------------------------
  // A text the player must know, once, as it shows (trimmed, never empty;
  // none while a journal is played at once): a backend that can speak or
  // announce it does, without blocking the program.
  virtual void Say(std::string_view /*text*/, TextKind /*kind*/) {}

  // --- process ---------------------------------------------------------------
  // True once the user asked the program to end from outside (window closed,
  // Ctrl+C, SIGTERM). Reading it clears it.
  bool TakeCloseRequest();

  // --- the run's journal (platform/journal.h) -----------------------------------
  // Every reported fact that changes the input is also told to `listener`
  // (nullptr: to none; not owned). A backend reports facts only while it
  // takes events in Pump, Idle and Wait, so each fact belongs to one of them.
  void ListenToInput(InputListener* listener) { listener_ = listener; }
  // While a journal is the input, the facts the backend reports are not
  // taken, except a close request; Esc asks to close too (it stops playing).
  void TakeInputFromJournal(bool fromJournal);
  // A fact from the journal, taken as if the backend had reported it; a
  // pointer position is shown where the backend can place the pointer.
  void ApplyJournalFact(const InputFact& fact);
  // Whether the run being played had a mouse.
  void SetMouseAvailable(bool available) { mouseAvailable_ = available; }
  // A journal being played says where program time is: NowUs reads `us`
  // from now on, and real time keeps pace with it from here.
  virtual void SetProgramTime(std::uint64_t us) = 0;

 protected:
  // --- what a backend reports as it takes its events ---------------------------
  void ReportNoMouse() { mouseAvailable_ = false; }  // before the program runs
  // Bytes of the key-code stream, in the order typed.
  void ReportKeyCodes(std::string_view codes);
  // In logical 640x480 pixels; a position off the screen (on the bars beside
  // the picture, or placed there by the program) is held at its edge.
  void ReportPointer(int x, int y);
  void ReportButtonDown(std::uint16_t button);  // MouseSample::Buttons bits
  void ReportButtonUp(std::uint16_t button);
  void ReportCloseRequest();
  // A pad's control went down or up; `pad` is any number the backend keeps
  // for that pad while it is there. A control counts as held while it is
  // held on any pad.
  void ReportPadButton(int pad, PadButton button, bool down);
  // Where its left stick is: each axis -32768..32767, y growing downwards.
  void ReportPadStick(int pad, int x, int y);
  // The pad is gone: what it held is let go.
  void ReportPadRemoved(int pad);
  // The program placed the pointer at MouseHeld(): a backend that shows the
  // system's pointer moves it there.
  virtual void PointerPlaced() {}
  // The mouse as it is now, without presses not yet reported.
  MouseSample MouseHeld() const { return mouse_; }
  // The buttons pressed since the mouse driver last reported a status.
  std::uint16_t PressedSinceStatus() const { return pressedSinceStatus_; }
  bool CloseRequestPending() const { return closeRequested_; }
  // Key-code bytes reported and not yet popped.
  std::size_t KeyCodesWaiting() const { return keyCodes_.size() - keyCodesRead_; }

 private:
  void Notify(const InputFact& fact);
  void QueueKeyCodes(std::string_view codes);
  void MovePointer(int x, int y);
  void PressButtons(std::uint16_t buttons);
  void ReleaseButtons(std::uint16_t buttons);
  // The pads' controls as a whole changed: the facts, told and taken.
  void PadsChanged();
  void ApplyPadFact(const InputFact& fact);

  struct PadHeld {
    std::uint8_t buttons = 0;  // bit n: PadButton n
    PadDirection stick = PadDirection::None;
  };

  // The key queue: codes from keyCodesRead_ on wait. A string read from the
  // front, not a deque, whose code is kilobytes of the browser's download.
  std::string keyCodes_;
  std::size_t keyCodesRead_ = 0;
  bool mouseAvailable_ = true;
  MouseSample mouse_;
  std::uint16_t pressedSinceStatus_ = 0;  // a press is seen by one status at least
  MouseSample heldAtStatus_;              // MouseHeld() when the last status was taken
  bool closeRequested_ = false;
  InputListener* listener_ = nullptr;
  bool inputFromJournal_ = false;
  std::map<int, PadHeld> pads_;
  PadHeld padsHeld_;  // all pads together, as last told
  PadMapping padMapping_;
};

// The backend in use. Installed once at start-up (or by a test) before any
// platform call; not owned.
Backend& CurrentBackend();
void InstallBackend(Backend* backend);
// The installed backend, or nullptr when none is.
Backend* InstalledBackend();
