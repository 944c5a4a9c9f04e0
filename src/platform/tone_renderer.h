// The speaker as a stream of samples: a square wave whose pitch changes at
// time-stamped moments (program time, see ProgramClock). The changes are
// placed at the sample that matches their time stamp, so a tone lasts exactly
// as long in the sound as between its calls, however the audio buffers fall.
//
// Where a burst of sound starts (after silence, or a pause of at least
// burstGapSamples in program time), its first change is placed at the sample
// that is played when the seen clock reaches its stamp, so that the sound
// goes with the picture; a change that comes too late for that (the device
// needs it a lead before its sample) is placed as soon as it can be. Within
// a burst, changes keep their spacing exactly.
//
// The program tells how far its clock has got (Reach, and every change):
// nothing can change before that. The sound is rendered only that far. When
// playing gets there before the program has said more (a program held up
// longer than the sound queued ahead), the speaker falls silent; what the
// program says next is placed afresh, a lead beyond where playing has got,
// and the rest of a tone cut off there sounds from that point. So a late
// program delays what follows; it never makes a tone longer or shorter.
//
// No SDL here: tests render into their own buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

class ToneRenderer {
 public:
  struct Settings {
    int sampleRate = 48000;
    std::int16_t amplitude = 6000;
    // Fade in and out over this many samples (even), so that starting and
    // stopping do not click. A tone's length between half-amplitude points
    // stays exact.
    int rampSamples = 24;
    // How far beyond the buffer being rendered the first change of a burst
    // of sound can be placed at the soonest (see SetTone).
    std::uint32_t leadSamples = 1024;
    // After this much silence the next change starts a new burst, placed
    // afresh; within a burst, changes keep their spacing exactly.
    std::uint32_t burstGapSamples = 24000;
    // With a speaker, the program may run this far ahead of what is heard
    // (see RunAheadUs): its changes then reach the speaker well before their
    // sample, even when a busy system keeps the program from running for a
    // while after a wait, and a sound after a pause starts with its frame.
    std::uint32_t runAheadSamples = 0;
  };

  explicit ToneRenderer(Settings settings);

  // The speaker sounds `hz` (0: silent) from time `atUs` on. Changes come in
  // the order of their time stamps. `sinceRenderUs` is how long ago the last
  // Render began: the device is playing its way through that buffer. A burst
  // of sound starts `dueInUs` of real time from now, where the seen clock
  // reaches `atUs` (negative: it is past it), or one buffer on from where
  // playing has got to plus the lead, whichever is later.
  void SetTone(std::uint16_t hz, std::uint64_t atUs, std::uint64_t sinceRenderUs = 0,
               std::int64_t dueInUs = 0);

  // The program's clock has got to `atUs`: the speaker stays as it is until
  // then at least (a wait has begun that ends there).
  void Reach(std::uint64_t atUs, std::uint64_t sinceRenderUs = 0);

  // The speaker falls silent from the next sample rendered, whatever was
  // queued (the program is cut short).
  void Silence();

  // The device stood still for a while (its audio was stopped) while the
  // program's clock ran on: the burst ends, and the next change is placed
  // afresh rather than as far ahead as the device stood still.
  void EndBurst() { anchored_ = false; }

  // Renders the next `count` mono samples.
  void Render(std::int16_t* out, std::size_t count);

  std::uint64_t Position() const { return position_; }
  // True from the first change of a burst of sound until the silence after
  // it has lasted burstGapSamples.
  bool InBurst() const;
  // The sample at which a change stamped `atUs` would be placed in the
  // current burst.
  std::uint64_t SampleAt(std::uint64_t atUs) const;
  // Where a change made now would be placed if it began a burst (see
  // SetTone): a clock that runs with the device.
  std::uint64_t PlacingPoint(std::uint64_t sinceRenderUs) const;
  // How far the program may run ahead of the seen clock: runAheadSamples.
  std::uint64_t RunAheadUs() const;
  // True while sound is still to come or fading (lets a caller drain it).
  bool Busy() const;
  // True while playing has got to where the program's clock had got, and
  // waits for the program to say more.
  bool Stalled() const { return stalled_; }

 private:
  struct Change {
    std::uint64_t sample;
    std::uint16_t hz;
  };

  // Places the moment playing stopped at (the horizon) afresh, where a change
  // made now would go, and sounds from there what was sounding.
  void Resume(std::uint64_t sinceRenderUs);

  Settings settings_;
  std::deque<Change> pending_;
  bool anchored_ = false;
  std::uint64_t anchorUs_ = 0;
  std::uint64_t anchorSample_ = 0;
  std::uint64_t lastChangeSample_ = 0;
  std::uint64_t lastChangeUs_ = 0;
  std::uint16_t lastChangeHz_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t lastRenderStart_ = 0;  // the last Render: where it began
  std::uint64_t lastRenderCount_ = 0;  // and how many samples it gave
  std::uint64_t horizonUs_ = 0;        // how far the program's clock has got
  bool stalled_ = false;               // playing has got to the horizon
  std::uint16_t stalledHz_ = 0;        // what was sounding there
  std::uint16_t hz_ = 0;               // what the speaker is set to now
  std::uint16_t soundingHz_ = 0;       // the pitch heard (kept while fading out)
  // How far through the current period, in 1/sampleRate of a period: whole
  // numbers keep the wave exact over any length.
  std::uint32_t phase_ = 0;
  int gainStep_ = 0;  // 0..rampSamples
};
