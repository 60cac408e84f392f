// The help pages laid over the screen and taken away again.
#pragma once

namespace console {

void ShowHelp(int page);

}  // namespace console
