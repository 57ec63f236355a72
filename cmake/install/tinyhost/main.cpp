// Creates the BL through the installed library's one export and hands it back.
#include <qz_bl/PelliumBL.h>

#include <cstdio>

int main() {
    qz::sdk::PelliumBL* bl = qz_sdk_createPelliumBL();
    if (bl == nullptr) {
        std::fprintf(stderr, "tiny_host: no BL\n");
        return 1;
    }
    bl->release();
    std::puts("tiny_host: BL created and released");
    return 0;
}
