/*
 * Gives hosts a C-linkage entry point to the single application object.
 */
#include "qz_bl/PelliumBLImpl.h"

extern "C" qz::sdk::PelliumBL* qz_sdk_createPelliumBL() { return qz::sdk::PelliumBLImpl::instance(); }
