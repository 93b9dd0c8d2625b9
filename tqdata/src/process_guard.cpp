#include "tqdata/src/process_guard.hpp"

#include <csignal>
#include <new>

namespace process_guard {

int run(std::ostream& err, const std::function<int()>& body) {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // Files being written are removed as the stack unwinds.
    err << "Error: out of memory\n";
    return 1;
  }
}

}  // namespace process_guard
