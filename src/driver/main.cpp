// The player's entry point: the driver runs the demo and gives the exit code.
#include "driver/Driver.h"

int main(int argc, char** argv) {
    Driver driver;
    return driver.main(argc, argv);
}
