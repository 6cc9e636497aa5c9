#pragma once
// Moved to the command layer; kept for the window shell until it includes the new path.
#include "commands/command_layer.hpp"
