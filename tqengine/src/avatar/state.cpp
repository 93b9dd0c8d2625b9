#include "tqengine/src/avatar/state.hpp"
