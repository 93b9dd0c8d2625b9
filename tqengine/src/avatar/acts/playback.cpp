#include "tqengine/src/avatar/acts/playback.hpp"
