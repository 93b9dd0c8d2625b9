#include "tqengine/src/avatar/start_pose.hpp"
