#pragma once
// What the tool and the player set up around their whole run: a write that
// passes the file-size limit fails like any full disk instead of killing the
// process (so no stub is left behind), and an allocation that fails ends the
// run with an error line and status 1 instead of an abort.

#include <functional>
#include <ostream>

namespace process_guard {

// Runs the program's body under the guard and returns its status.
int run(std::ostream& err, const std::function<int()>& body);

}  // namespace process_guard
