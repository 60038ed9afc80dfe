// The system's own text for the last failed platform call, as FormatMessageA gives it.
// Depends on the platform layer's last-error operations.
#pragma once

#include <string>

// The text for GetLastError(), with the line end the system puts after it; empty when there is none.
std::string LastSystemErrorText();
