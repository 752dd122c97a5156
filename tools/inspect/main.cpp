/*
 * Hands the arguments and standard streams to InspectMain, returning its result.
 */
#include <iostream>

#include "inspect/Inspect.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return zvinspect::InspectMain(argc, argv, std::cout, std::cerr);
}
