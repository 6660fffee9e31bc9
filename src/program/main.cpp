// measdemo: the teaching demonstration on the statistics of measurement.
#include "program/run.h"

int main(int argc, char** argv) {
  return program::Main(argc, argv);
}
