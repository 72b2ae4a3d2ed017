// Replays the bzip2 fuzz target's corpus without fuzzing.
#include "Replay.h"

int main(int argc, char** argv) { return tudien::fuzz::ReplayInputs(argc, argv); }
