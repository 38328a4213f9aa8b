#include "program/run.h"

int main() {
    return pondrik::run();
}
