/*
 * Shows texts over the graphics screen and collects answers, telling each text through SayText as
 * well. Timed messages draw on the bottom line, wait and paint themselves out, while questions
 * clear the whole screen and poll keyboard and mouse until one answers. Every call blocks until
 * its time or input has come.
 */
#include "screen/messages.h"

#include "game/sound.h"
#include "game/state.h"
#include "input/mouse.h"
#include "input/waiting.h"
#include "platform/graphics/graph.h"
#include "platform/key_codes.h"
#include "platform/services.h"
#include "screen/graphics_startup.h"

namespace {
constexpr std::uint16_t MessageMs = 1500;
constexpr std::uint16_t AnswerPauseMs = 500;
constexpr std::uint16_t BeepHz = 350;
constexpr std::uint16_t BeepMs = 10;
constexpr std::int16_t LeftButton = 1;
constexpr std::int16_t RightButton = 2;

// The bottom line's style: Small, size 7, centred both ways.
void BottomLineStyle(int colour) {
  setcolor(colour);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  settextstyle(SMALL_FONT, HORIZ_DIR, 7);
}

void DrawBottomLine(std::string_view text) {
  if (MousePresent) Mouse.MouseHide();
  // Text is centred on this point, so its middle lies one text height above MaxY and its lower
  // half stays on the screen.
  outtextxy(CenterX, MaxY - textheight(text), text);
  if (MousePresent) Mouse.MouseShow();
}

bool IsAnswerKey(std::uint8_t key) { return key == 'N' || key == 'Y' || key == 'n' || key == 'y'; }

void ShowTimedText(std::string_view text, bool refusal);
}  // namespace

void ShowMessage(std::string_view text) { ShowTimedText(text, false); }

void ShowRefusal(std::string_view text) { ShowTimedText(text, true); }

namespace {

void ShowTimedText(std::string_view text, bool refusal) {
  BottomLineStyle(GREEN);
  DrawBottomLine(text);
  if (refusal) {
    SayRefusal(text);
  } else {
    SayText(text);
  }
  WaitMs(MessageMs);
  // Drawing the same text in colour 0 paints exactly its pixels back.
  setcolor(BLACK);
  // Erasing needs the same text and the style still in force, since the position comes from the
  // text's measured height.
  DrawBottomLine(text);
}
}  // namespace

bool AskYesNo(std::string_view prompt, std::uint8_t textColour, std::uint8_t backColour) {
  DiscardTypedAhead();
  if (MousePresent) Mouse.MouseHide();
  // A button still down from an earlier click would otherwise answer the question at once in the
  // loop below.
  WaitForButtonsReleased();
  cleardevice();
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  setcolor(textColour);
  setbkcolor(backColour);
  outtextxy(CenterX, CenterY - 3, prompt);

  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  const int boxHalfWidth = textwidth("Yes");
  const int lineHeight = textheight("Y");
  // The box runs from one to three line heights below the centre, so the answer, centred two
  // heights below, falls in its middle.
  rectangle(CenterX - boxHalfWidth, CenterY + lineHeight, CenterX + boxHalfWidth, CenterY + 3 * lineHeight);
  SayText(prompt);

  std::uint8_t key = KeyBlank;
  do {
    if (KeyWaiting()) key = ReadKeyCode();
    if (MousePresent) {
      // A button read in the same pass as a key wins over the key.
      const std::int16_t buttons = MouseButtons();
      // Compared for equality, so any other button value leaves the key as read.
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
  BottomLineStyle(GREEN);
  DrawBottomLine(prompt);
  SayText(prompt);

  const std::uint8_t key = WaitForKeyOrClick();
  // AskQuit clears the screen, and after a No nothing here draws it again.
  if (key == KeyEsc && AskQuit()) {
    QuitRequested = true;
  }
}

bool AskQuit() { return AskYesNo("Do you really want to quit (Y/N)?", LIGHTRED, BROWN); }
