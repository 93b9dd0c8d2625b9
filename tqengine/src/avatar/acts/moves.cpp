#include "tqengine/src/avatar/acts/moves.hpp"
