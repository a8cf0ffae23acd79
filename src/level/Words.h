#pragma once
#include <string>

// The player's language's text for `key`; English before the languages are set up (a level
// started on its own, as tests and the driver's --scene do); the key itself when neither has it.
std::string words(const std::string& key);
