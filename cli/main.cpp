#include "cli/CliProgram.h"

int main(int argc, char** argv) { return zorva::CliProgram::main(argc, argv); }
