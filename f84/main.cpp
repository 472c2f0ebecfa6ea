#include "f84/flow.h"
#include "port/launch.h"

int main(int argc, char** argv) {
  mova::f84::Flow flow;
  return mova::launch(flow, argc, argv);
}
