#include "tqengine/src/avatar/acts/poses.hpp"
