// corvanta-host: plays the host application of the plug-ins (see HostApp).
#include <iostream>
#include <string>
#include <vector>

#include "host/HostApp.h"
#include "host/HostOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string erro;
    auto options = host::ParseHostOptions(args, erro);
    if (!options) {
        std::cerr << erro << "\n\n" << host::HostUsage();
        return 2;
    }
    if (options->ajuda) {
        std::cout << host::HostUsage();
        return 0;
    }
    return host::RunHost(*options, argc, argv);
}
