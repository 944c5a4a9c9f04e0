#include "platform/tone_renderer.h"

#include <algorithm>

ToneRenderer::ToneRenderer(Settings settings) : settings_(settings) {
  settings_.rampSamples = std::max(2, settings_.rampSamples & ~1);
}

bool ToneRenderer::InBurst() const {
  return anchored_ && !(pending_.empty() && lastChangeHz_ == 0 &&
                        position_ >= lastChangeSample_ + settings_.burstGapSamples);
}

std::uint64_t ToneRenderer::SampleAt(std::uint64_t atUs) const {
  const std::uint64_t rate = static_cast<std::uint64_t>(settings_.sampleRate);
  if (atUs < anchorUs_) return anchorSample_;
  // Rounded to the nearest sample: spacing between changes is kept exactly.
  return anchorSample_ + ((atUs - anchorUs_) * rate + 500000) / 1000000;
}

std::uint64_t ToneRenderer::PlacingPoint(std::uint64_t sinceRenderUs) const {
  const std::uint64_t rate = static_cast<std::uint64_t>(settings_.sampleRate);
  // The device plays its way through the last rendered buffer as time passes;
  // a burst starts one buffer on from there, plus the lead.
  const std::uint64_t played = lastRenderStart_ + std::min(sinceRenderUs * rate / 1000000, lastRenderCount_);
  return std::max(played + lastRenderCount_, position_) + settings_.leadSamples;
}

std::uint64_t ToneRenderer::RunAheadUs() const {
  return std::uint64_t{settings_.runAheadSamples} * 1000000 /
         static_cast<std::uint64_t>(settings_.sampleRate);
}

void ToneRenderer::SetTone(std::uint16_t hz, std::uint64_t atUs, std::uint64_t sinceRenderUs,
                           std::int64_t dueInUs) {
  const std::uint64_t rate = static_cast<std::uint64_t>(settings_.sampleRate);
  // A sound after a pause long enough to be heard as a new one goes with
  // the picture again: a late start earlier on is not carried into it.
  const bool afterPause = hz != 0 && lastChangeHz_ == 0 &&
                          atUs >= lastChangeUs_ + std::uint64_t{settings_.burstGapSamples} * 1000000 / rate;
  if (!InBurst() || atUs < anchorUs_ || afterPause) {
    anchored_ = true;
    stalled_ = false;
    anchorUs_ = atUs;
    anchorSample_ = PlacingPoint(sinceRenderUs);
    if (dueInUs > 0) {
      const std::uint64_t played =
          lastRenderStart_ + std::min(sinceRenderUs * rate / 1000000, lastRenderCount_);
      anchorSample_ = std::max(anchorSample_, played + static_cast<std::uint64_t>(dueInUs) * rate / 1000000);
    }
    horizonUs_ = atUs;
  } else if (stalled_) {
    Resume(sinceRenderUs);
  }
  horizonUs_ = std::max(horizonUs_, atUs);
  std::uint64_t sample = SampleAt(atUs);
  if (sample < position_) {
    // Stamped before what was already played (a clock that went back): place
    // it afresh, so that the changes after it keep their spacing again.
    anchorUs_ = atUs;
    anchorSample_ = PlacingPoint(sinceRenderUs);
    sample = anchorSample_;
  }
  if (!pending_.empty()) sample = std::max(sample, pending_.back().sample);
  pending_.push_back(Change{sample, hz});
  lastChangeSample_ = sample;
  lastChangeUs_ = atUs;
  lastChangeHz_ = hz;
}

void ToneRenderer::Reach(std::uint64_t atUs, std::uint64_t sinceRenderUs) {
  // Outside a burst the next change is placed afresh anyway.
  if (!InBurst() || atUs <= horizonUs_) return;
  if (stalled_) Resume(sinceRenderUs);
  horizonUs_ = atUs;
}

void ToneRenderer::Resume(std::uint64_t sinceRenderUs) {
  anchorUs_ = horizonUs_;
  anchorSample_ = PlacingPoint(sinceRenderUs);
  stalled_ = false;
  // Nothing was pending when playing stopped.
  pending_.push_back(Change{anchorSample_, stalledHz_});
  lastChangeSample_ = anchorSample_;
  lastChangeHz_ = stalledHz_;
}

void ToneRenderer::Silence() {
  stalled_ = false;
  stalledHz_ = 0;
  pending_.clear();
  pending_.push_back(Change{position_, 0});
  lastChangeSample_ = position_;
  lastChangeHz_ = 0;
}

bool ToneRenderer::Busy() const { return !pending_.empty() || hz_ != 0 || gainStep_ != 0; }

void ToneRenderer::Render(std::int16_t* out, std::size_t count) {
  lastRenderStart_ = position_;
  lastRenderCount_ = count;
  const std::uint32_t rate = static_cast<std::uint32_t>(settings_.sampleRate);
  const int ramp = settings_.rampSamples;
  const std::uint64_t horizon = SampleAt(horizonUs_);
  for (std::size_t i = 0; i < count; ++i, ++position_) {
    while (!pending_.empty() && pending_.front().sample <= position_) {
      hz_ = pending_.front().hz;
      if (hz_ != 0) soundingHz_ = hz_;
      pending_.pop_front();
    }
    if (anchored_ && !stalled_ && pending_.empty() && position_ >= horizon) {
      // Played as far as the program has said: silent until it says more.
      stalled_ = true;
      stalledHz_ = hz_;
      hz_ = 0;
    }
    const int before = gainStep_;
    if (hz_ != 0) {
      gainStep_ = std::min(gainStep_ + 1, ramp);
    } else if (gainStep_ > 0) {
      --gainStep_;
    }
    if (before == 0 && gainStep_ == 0) {
      // Silent: the next tone starts at the beginning of a period.
      phase_ = 0;
      out[i] = 0;
      continue;
    }
    // The mean of the gain before and after this sample: the fade is then
    // symmetric, and the half-amplitude points fall exactly a tone's length
    // apart.
    const double level = static_cast<double>(settings_.amplitude) * (before + gainStep_) / (2.0 * ramp);
    out[i] = static_cast<std::int16_t>(2 * phase_ < rate ? level : -level);
    // Pitch changes keep the phase: the wave runs on without a jump.
    phase_ += std::min<std::uint32_t>(soundingHz_, rate / 2);
    if (phase_ >= rate) phase_ -= rate;
  }
}
