#pragma once
// The lines that need Qt Network and Qt Serial Port, linked into the program that asks: zt7ctl,
// the tests and the bench. The main program loads the same objects as the module zt7lines.so
// (frame/module_loader.h), whose entry hands out this same provider.

#include "link/line_provider.h"

namespace zt7 {

// The provider of the lines built into this library; never refuses.
LineProvider &linked_lines();

} // namespace zt7
