#include <iostream>

#include "console/console.h"
#include "io/descriptor_input.h"

int main() {
    // Standard input through a buffer of the engine's own over its descriptor, so that UCI
    // mode can tell, without waiting, whether a command has come while it searches.
    brindlefox::DescriptorInput input(0);
    std::istream                in(&input);
    in.tie(&std::cout);
    return brindlefox::runConsole(in, std::cout, {}, true);
}
