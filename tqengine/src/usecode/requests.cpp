#include "tqengine/src/usecode/requests.hpp"

#include <utility>

namespace requests {

ScriptRequestList take(ScriptRequestList& list) { return std::exchange(list, {}); }

}  // namespace requests
