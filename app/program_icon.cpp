/*
 * Builds one icon from eight square PNG resources, 16 to 256 pixels.
 */
#include "app/program_icon.h"

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/%1/webgame-assistant.png").arg(size), QSize(size, size));
    return icon;
}
