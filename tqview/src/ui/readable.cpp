#include "tqview/src/ui/readable.hpp"

namespace readable {

// The pages come with the readables themselves; until then no readable is
// open to take a key, so every key goes on to the commands.
bool turn_page(App&, app::KeyCode) { return false; }

}  // namespace readable
