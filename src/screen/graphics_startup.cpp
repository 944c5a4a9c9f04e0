#include "screen/graphics_startup.h"

#include "platform/graphics/graph.h"
#include "platform/services.h"

namespace {
constexpr char VgaOnlyLine[] = "Kelmory works only on systems equipped with VGA.";
constexpr std::uint8_t Bell = 7;
}  // namespace

std::int16_t MaxX = 0;
std::int16_t MaxY = 0;
std::int16_t CenterX = 0;
std::int16_t CenterY = 0;

void GraphicsFailure(std::int16_t code) {
  // Graphics mode is never on here, so the line goes straight to the console.
  ConsoleWriteChar(Bell);
  ConsoleWrite("Error: ");
  ConsoleWrite(grapherrormsg(code));
  ConsoleEndLine();
  ExitProgram(1);
}

void StartGraphicsWith(const GraphicsResources& resources) {
  if (registerbgidriver(*resources.Driver) < 0) {
    GraphicsFailure(static_cast<std::int16_t>(graphresult()));
  }
  if (registerbgifont(*resources.Small) < 0) {
    GraphicsFailure(static_cast<std::int16_t>(graphresult()));
  }
  if (registerbgifont(*resources.Triplex) < 0) {
    GraphicsFailure(static_cast<std::int16_t>(graphresult()));
  }

  int driver = DETECT;
  int mode = 0;
  initgraph(driver, mode, "");
  const int error = graphresult();
  if (error != grOk) GraphicsFailure(static_cast<std::int16_t>(error));

  // -1 marks "no range" should the query fail, so the mode switch below is
  // refused rather than handed an undefined value.
  int lowMode = -1;
  int highMode = -1;
  getmoderange(driver, lowMode, highMode);
  const int rangeError = graphresult();
  // The switch comes before the test: an EGA adapter does go to its own
  // highest mode before the program gives up on it.
  setgraphmode(highMode);
  if (rangeError != grOk || driver != VGA) {
    closegraph();  // back to text mode, so the line can be read
    ConsoleWrite(VgaOnlyLine);
    ConsoleEndLine();
    ExitProgram(1);
  }

  MaxX = static_cast<std::int16_t>(getmaxx());
  MaxY = static_cast<std::int16_t>(getmaxy());
  CenterX = static_cast<std::int16_t>(MaxX / 2);
  CenterY = static_cast<std::int16_t>(MaxY / 2);
}

void StartGraphics() { StartGraphicsWith({&EgaVgaDriver, &SmallFont, &TriplexFont}); }
