#include "tqengine/src/avatar/acts/queueing.hpp"
