// The start-up into graphics: the 640x480, 16-colour screen from the display chosen before.
#pragma once

namespace program {

// Registers the built-in EGA/VGA driver and enters VGA 640x480 with 16 colours. On failure
// writes "  Sorry, VGA or SVGA support only..." through the console (with graphics inactive it
// reaches standard output) and returns false.
bool VgaStartup();

}  // namespace program
