// How many processors the tool and the module may use.
#pragma once

namespace tessaroon::cli {

// The processors this process may run on (its affinity), at least 1: a farm
// node or container that holds the tool to fewer than the machine has.
unsigned UsableProcessors();

// Caps each frame's worker threads in the module to `threads` (through the
// environment variable the module reads at every render).
void CapFrameThreads(int threads);

}  // namespace tessaroon::cli
