#pragma once
// The App's end of the rich-presence channel: the sending end and the last
// snapshot handed over (presence::send keeps it).

#include "tqview/src/platform/presence.hpp"

using PresenceSender = presence::Link;
