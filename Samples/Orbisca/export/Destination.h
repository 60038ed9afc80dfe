// Whether an export can put its picture where it is asked to, checked before any work: so that
// an export of minutes never ends with a picture that cannot be written.
#pragma once

#include <string>

// The folder of `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

// Empty where the picture can be written at `path`: its folder exists, a file can be made there
// and linked under a second name (how the finished picture takes its name), and nothing stands at
// `path` yet. Otherwise the reason, naming the file.
std::string DestinationProblem(const std::string& path);
