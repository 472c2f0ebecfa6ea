/*
 * Builds mova509's flow and hands it to the shared launcher, whose result becomes the exit code.
 */
#include "app/launch.h"
#include "c509/flow.h"

int main(int argc, char** argv) {
  mova::c509::Flow flow;
  return mova::launch(flow, argc, argv);
}
