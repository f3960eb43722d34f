#pragma once

#include <QIcon>

// The program's icon, the one its desktop entry shows, in each size it is
// drawn in. The program file carries the pictures as resources, so that its
// windows have the icon wherever it runs from.
QIcon programIcon();
