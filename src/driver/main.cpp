#include "driver/Driver.h"

int main(int argc, char** argv) {
    Driver driver;
    return driver.main(argc, argv);
}
