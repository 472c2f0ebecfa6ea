#include "f84/run.h"

int main(int argc, char** argv) { return mova::f84::run(argc, argv); }
