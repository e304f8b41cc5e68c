// The window sizes the frame's pop-ups are checked at: a common desktop size
// and the smallest landscape and portrait windows the runner allows (it asks
// for 500 high, 400 wide in landscape and 300 in portrait, so the smallest
// landscape window is 500 x 500).
#pragma once

namespace test {

struct WindowSize {
  const char* name;
  int width;
  int height;
};

// The main window's opening size.
inline constexpr WindowSize kOpeningSize{"opening", 1280, 720};

inline constexpr WindowSize kPopupWindowSizes[] = {
    {"desktop", 1400, 900}, {"min_landscape", 500, 500}, {"min_portrait", 300, 500}};

}  // namespace test
