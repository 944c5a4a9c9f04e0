#include "screen/messages.h"

#include "game/sound.h"
#include "game/state.h"
#include "input/mouse.h"
#include "input/waiting.h"
#include "platform/graph.h"
#include "platform/services.h"

namespace {
constexpr int MessageColour = 2;  // green
constexpr int EraseColour = 0;
constexpr std::uint16_t MessageMs = 1500;
constexpr std::uint16_t AnswerPauseMs = 500;
constexpr std::uint16_t BeepHz = 350;
constexpr std::uint16_t BeepMs = 10;
constexpr std::uint8_t Esc = 27;
constexpr std::uint8_t Blank = 32;
constexpr std::int16_t LeftButton = 1;
constexpr std::int16_t RightButton = 2;

// The bottom line's style: Small, size 7, centred both ways.
void BottomLineStyle(int colour) {
  setcolor(colour);
  settextjustify(1, 1);
  settextstyle(SMALL_FONT, 0, 7);
}

void DrawBottomLine(std::string_view text) {
  if (MousePresent) Mouse.MouseHide();
  outtextxy(CenterX, MaxY - textheight(text), text);
  if (MousePresent) Mouse.MouseShow();
}

bool IsAnswerKey(std::uint8_t key) {
  return key == 'N' || key == 'Y' || key == 'n' || key == 'y';
}
}  // namespace

void ShowMessage(std::string_view text) {
  BottomLineStyle(MessageColour);
  DrawBottomLine(text);
  WaitMs(MessageMs);
  // Drawing the same text in colour 0 paints exactly its pixels back.
  setcolor(EraseColour);
  DrawBottomLine(text);
}

bool AskYesNo(std::string_view prompt, std::uint8_t textColour,
              std::uint8_t backColour) {
  DiscardTypedAhead();
  if (MousePresent) Mouse.MouseHide();
  WaitForButtonsReleased();
  cleardevice();
  settextstyle(TRIPLEX_FONT, 0, 4);
  settextjustify(1, 1);
  setcolor(textColour);
  setbkcolor(backColour);
  outtextxy(CenterX, CenterY - 3, prompt);

  setlinestyle(0, 0, 3);
  const int boxHalfWidth = textwidth("Yes");
  const int lineHeight = textheight("Y");
  rectangle(CenterX - boxHalfWidth, CenterY + lineHeight, CenterX + boxHalfWidth,
            CenterY + 3 * lineHeight);

  std::uint8_t key = Blank;
  do {
    if (KeyWaiting()) key = ReadKeyCode();
    if (MousePresent) {
      // A button read in the same pass as a key wins over the key.
      const std::int16_t buttons = MouseButtons();
      if (buttons == LeftButton) key = 'Y';
      if (buttons == RightButton) key = 'N';
    }
  } while (!IsAnswerKey(key));

  const bool answer = key == 'Y' || key == 'y';
  outtextxy(CenterX, CenterY + 2 * textheight("D"), answer ? "Yes" : "No");
  Beep(BeepHz, BeepMs);
  WaitMs(AnswerPauseMs);
  // The pointer stays hidden until the next drawing that shows it.
  return answer;
}

void WaitForKey(std::string_view prompt) {
  DiscardTypedAhead();
  WaitForButtonsReleased();
  BottomLineStyle(MessageColour);
  DrawBottomLine(prompt);

  const std::uint8_t key = WaitForKeyOrClick();
  if (key == Esc && AskQuit()) {
    QuitRequested = true;
  }
}

bool AskQuit() { return AskYesNo("Do you really want to quit (Y/N)?", 12, 6); }
