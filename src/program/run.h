// The program as a whole, from the command line to the exit code.
#pragma once

namespace program {

// Parses the command line, runs what it asks for and gives the exit code.
int Main(int argc, char** argv);

}  // namespace program
