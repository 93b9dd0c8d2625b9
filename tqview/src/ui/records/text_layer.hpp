#pragma once
// The text layer: barks, questions, readables and toasts over the world,
// with the game fonts and the cursor set.

#include <cstddef>

struct UiLayer {
  std::size_t questions = 0;  // questions on screen
  std::size_t readables = 0;  // readables on screen
};
