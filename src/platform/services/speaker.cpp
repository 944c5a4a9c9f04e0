// The speaker service: ToneOn, ToneOff (services.h). The backend sounds each
// change from the program time it is made at.
#include <cstdint>

#include "platform/backend.h"
#include "platform/services.h"
#include "platform/services/journal_playing.h"

namespace {

void SetSpeaker(std::uint16_t hz) {
  if (services::KeepToneWhilePlayedAtOnce(hz)) return;
  Backend& backend = CurrentBackend();
  HandOverFrame();
  backend.SetTone(hz, backend.NowUs());
}

}  // namespace

void ToneOn(std::uint16_t hz) { SetSpeaker(hz); }

void ToneOff() { SetSpeaker(0); }
