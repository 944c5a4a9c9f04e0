// What a run's journal would be told of the pads: each pad fact as
// "down N", "up N" or "stick N" (N the pad), anything else as "other".
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "support/scenario.h"

namespace pad_test {

struct PadFactsHeard : InputListener {
  std::vector<std::string> facts;
  void Fact(const InputFact& f) override {
    switch (f.kind) {
      case InputFact::Kind::PadButtonDown: facts.push_back(scenario::Text("down ", int{f.pad})); break;
      case InputFact::Kind::PadButtonUp: facts.push_back(scenario::Text("up ", int{f.pad})); break;
      case InputFact::Kind::PadStick: facts.push_back(scenario::Text("stick ", int{f.pad})); break;
      default: facts.push_back("other"); break;
    }
  }
};

}  // namespace pad_test
