#include "tqengine/src/usecode/requests.hpp"

#include <utility>

namespace requests {

ScriptRequestList take(ScriptRequestList& list) { return std::exchange(list, {}); }

std::optional<std::uint16_t> waiting_pid(const ScriptRequest& request) {
  return std::visit([](const auto& kind) { return waiting_pid(kind); }, request.body);
}

}  // namespace requests
