/*
 * Declares a function that takes the command line the way main does.
 */
#pragma once
namespace mova::c509 {
int run(int argc, char** argv);
}
