/*
 * Declares run, which takes arguments shaped like those of main.
 */
#pragma once
namespace mova::f84 {
int run(int argc, char** argv);
}
