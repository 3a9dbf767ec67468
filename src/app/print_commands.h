// The print commands of the main window: printing the board page or the record page on a
// printer chosen in the print dialog or into a PDF file, print preview on the main view
// with its bar, and printing from the command line ("/P").
#pragma once

#include <string>

class QPainter;

namespace quendo::app {

class CMainFrame;

void install_print_commands(CMainFrame* frame);

// Prints the page of print_page_choice: into the PDF file set by set_print_pdf_path when
// there is one, else on the printer chosen in the print dialog, else (no printer installed)
// into a PDF file chosen by the user. False when nothing was printed.
bool print_current_page();

// Printing goes into this PDF file without a dialog (the program option --print-pdf).
void set_print_pdf_path(const std::string& path);

// Writes the page of print_page_choice into a PDF file (atomically): false on failure.
bool print_page_to_pdf(const std::string& path);

// The main view's painting in print preview: the page on the view.
void draw_preview_on_view(QPainter& painter);

// Pictures of the main window previewing the board page and the record page, as
// preview-board.png and preview-record.png in the folder; false when one was not written.
bool take_preview_screenshots(CMainFrame* frame, const std::string& folder);

}  // namespace quendo::app
