// build/tovrin: the desktop application.
#include "app/startup.hpp"

int main(int argc, char** argv) { return tovrin::run_application(argc, argv); }
