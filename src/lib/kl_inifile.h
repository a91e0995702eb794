#pragma once

#include <QString>

// An INI file read and written by section and key, like the Windows
// private-profile functions: every read looks at the file as it is now, every
// write reaches the disk at once. Creating the object touches nothing.
class TIniFile
{
public:
    explicit TIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString &FileName() const { return m_fileName; }

    // The value without the blanks around it, cut to 2047 characters, or
    // Default when the key is missing (a key with an empty value reads as
    // empty). Sections and keys match without regard to letter case.
    QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;

    // Replaces or adds the one key and keeps every other line of the file.
    // Writes through a temporary file, so a failed write never leaves the file
    // half-written. Throws KvError "In %s kann nicht geschrieben werden".
    void WriteString(const QString &Section, const QString &Key, const QString &Value);

private:
    QString m_fileName;
};

// The settings file of the program at exePath: its path with the extension
// replaced by ".ini" (appended where it has none). Where the executable's
// folder cannot be written (an installed program), the same name in the
// user's configuration folder.
QString settingsFilePath(const QString &exePath);
// The settings file of the running program.
QString settingsFilePath();
