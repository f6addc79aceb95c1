#pragma once

#include <QString>
#include <QStringList>

// Opening a file with the desktop's program for its name: the type comes from the
// file name alone (its extension), never from what the file holds, and the
// program is the desktop's default for that type, started from its menu entry.
namespace DesktopHandler {

// The command line of a menu entry's Exec value for one file: the field codes
// %f %F %u %U become the file (as a path or a file URL), %i %c %k are dropped and
// %% is a percent sign; empty when the value cannot be read as a command.
QStringList CommandFor(const QString& strExec, const QString& strPath);

// Starts the default program for the file's name with the file, detached.
// False when no type, no program or no menu entry answers to the name, or when
// the program cannot be started.
bool OpenByName(const QString& strPath);

}  // namespace DesktopHandler
