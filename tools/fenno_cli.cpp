// fenno-cli: scriptable access to an amplifier and to mode files, over the same core as the GUI.
#include "tools/cli/cli.h"

#include <iostream>

int main(int argc, char** argv) {
    return fenno::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                              std::cerr);
}
