// The yardstick of a process start: a C++ program that does nothing, built with the release
// flags and linked with the C++ runtime statically, and the C library shared.
int main() {}
