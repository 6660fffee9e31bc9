// The floor of a process start: a C++ program that does nothing, built and linked like the
// program (release flags, the C++ runtime linked statically).
int main() {}
