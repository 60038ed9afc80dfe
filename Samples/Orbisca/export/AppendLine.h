// Appending a line to a text file that other runs append to as well (L's "locations.txt"): the
// whole line or nothing, so that a failure (a full disk, a file size limit) never leaves half a
// line for the next one to be glued onto.
#pragma once

#include <string>

// Appends `line` and a newline to `path` (created where missing) in one write; where that write
// fails or falls short, the file is cut back to its length before it and false is returned with
// the system's reason in `why`.
bool AppendWholeLine(const std::string& path, const std::string& line, std::string& why);
