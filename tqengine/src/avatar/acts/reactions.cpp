#include "tqengine/src/avatar/acts/reactions.hpp"
