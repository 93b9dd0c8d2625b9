#pragma once
// The sending end of the rich-presence thread's channel.

struct PresenceSender {};
