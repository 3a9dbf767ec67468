// The program's bitmap resources as the user interface uses them: files under the program
// folder's bitmaps/, looked up by name without regard to case as resource names are.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace quendo::app {

// The bitmap of that name, or a null image when there is none.
QImage load_bitmap_resource(const QString& name);
// One 16 x 15 image of a toolbar strip ("toolbar128", "toolbar199"), its light grey
// background made transparent; a null icon when the strip or the image is missing.
QIcon toolbar_icon(const QString& strip, int index);
// The program's icon.
QIcon program_icon();

}  // namespace quendo::app
