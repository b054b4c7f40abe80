#include "lines/linked_lines.h"

// The module's entry (zt7::lines_module_entry): what the program calls once it has loaded it.
extern "C" __attribute__((visibility("default"))) zt7::LineProvider *zt7_lines_module()
{
    return &zt7::linked_lines();
}
