// The program's start before its window: the layout chosen from the program's folder,
// and every place the program reads or writes pointed at by it.
#pragma once

#include <QString>

#include "platform/Layout.h"

namespace tudien {

// Chooses the layout for programs in programFolder, makes the user's folders on an
// installed first start, and sets the settings file, the shelf, the code tables, the
// fonts folder and the help folder. A failure to make the user's folders is reported on
// standard error; the window then tells what it cannot open.
TLayout ApplyLayout(const QString& programFolder);

}  // namespace tudien
