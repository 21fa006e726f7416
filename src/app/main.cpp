/*
 * Hands the command line to RunProgram and exits with its result.
 */
#include "app/quillbay_app_ui.h"

int main(int argc, char** argv) { return quillbay::RunProgram(argc, argv); }
