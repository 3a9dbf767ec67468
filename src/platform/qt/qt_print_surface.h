// The print surface of the program: QPainter on a printer, a PDF file or the main view, with
// page units (thousandths of an inch) scaled to the device; and the desktop's printers as
// the print code's printer source.
#pragma once

#include <memory>

#include "platform/print_surface.h"

class QPainter;

namespace quendo::platform {

// A surface over a painter that is already active. device_per_unit converts page units
// into the painter's device units (a printer's dots per inch / 1000; 0.1 on the preview,
// whose device unit stands for a hundredth of an inch).
std::unique_ptr<PrintSurface> make_qt_print_surface(QPainter& painter, double device_per_unit);

// The default printer of the desktop's print system (none when nothing is installed).
class QtPrinterSource : public PrinterSource {
  public:
    std::optional<PrinterInfo> default_printer() override;
};

}  // namespace quendo::platform
