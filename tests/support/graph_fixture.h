// The graphics library's tests: graphics started on a headless VGA backend
// that was attached the one way (see headless_run.h). Read the frame with the
// helpers of frame.h.
#pragma once

#include <gtest/gtest.h>

#include "platform/graphics/graph.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless_backend.h"
#include "support/frame.h"
#include "support/headless_run.h"

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachHeadless(backend_);
    int driver = DETECT, mode = 0;
    initgraph(driver, mode, "");
    ASSERT_EQ(graphresult(), grOk);
    ASSERT_EQ(driver, VGA);
  }
  void TearDown() override {
    closegraph();
    ResetGraphicsLibrary();
    DetachHeadless();
  }

  HeadlessBackend backend_;
};
