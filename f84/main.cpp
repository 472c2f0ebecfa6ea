/*
 * Starts the program by handing movaf84's flow to the shared launcher.
 */
#include "app/launch.h"
#include "f84/flow.h"

int main(int argc, char** argv) {
  mova::f84::Flow flow;
  return mova::launch(flow, argc, argv);
}
