#include "c509/run.h"

int main(int argc, char** argv) { return mova::c509::run(argc, argv); }
