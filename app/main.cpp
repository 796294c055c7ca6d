#include "app/program.h"

int main(int argc, char** argv) {
  return cs::app::Main(argc, argv);
}
