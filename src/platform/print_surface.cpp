/*
 * Holds one pointer to the printer source, not owned, and asks it for the default printer on each
 * call.
 */
#include "platform/print_surface.h"

namespace quendo::platform {

namespace {
PrinterSource* installed_source = nullptr;
}

void set_printer_source(PrinterSource* source) {
    installed_source = source;
}

std::optional<PrinterInfo> default_printer() {
    if (!installed_source) return std::nullopt;
    return installed_source->default_printer();
}

}  // namespace quendo::platform
