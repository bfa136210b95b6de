#include <iostream>

#include "console/console.h"

int main() { return brindlefox::runConsole(std::cin, std::cout); }
