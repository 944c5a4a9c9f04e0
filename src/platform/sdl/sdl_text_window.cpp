/*
 * Passes console output on to a page made by Show; with no page, output is dropped here.
 */
#include "platform/sdl/sdl_text_window.h"

bool SdlTextWindow::Show() {
  if (!wanted_) return false;
  if (page_ == nullptr) page_ = std::make_unique<TextScreen>();
  return true;
}

bool SdlTextWindow::Write(std::string_view bytes) {
  if (page_ == nullptr) return false;
  page_->Write(bytes);
  return true;
}

// Colours set without a page are not remembered here for the next one.
void SdlTextWindow::Colours(std::uint8_t fg, std::uint8_t bg) {
  if (page_ != nullptr) page_->Colours(fg, bg);
}

bool SdlTextWindow::Clear() {
  if (page_ == nullptr) return false;
  page_->Clear();
  return true;
}
