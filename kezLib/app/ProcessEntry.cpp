// The framework's process entry: the layer's, which calls WinMain.
#include "app/ProcessEntry.h"

#include "win32/process_entry.h"

namespace kez {

int RunProcess(int argc, char** argv) { return RunWindowsProcess(argc, argv); }

}  // namespace kez
