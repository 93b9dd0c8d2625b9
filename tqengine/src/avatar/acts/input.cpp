#include "tqengine/src/avatar/acts/input.hpp"
