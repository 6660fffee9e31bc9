// A shared library of some other program, for a test to put where the window module belongs.
extern "C" int measdemo_foreign_library_answer() {
  return 42;
}
