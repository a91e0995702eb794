#pragma once

#include "kl_inifile.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>

// Runs the main window without a display: the offscreen platform, set before
// the application object is made, and without the platform's chatter about
// window hints it cannot honour, which would bury the figures.
inline void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (!message.contains(u"propagateSizeHints"))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

// While it lives, the window keeps its settings in a temporary folder: a
// benchmark's choices (columns, orders, the last folder) neither stay beside
// the benchmark nor reach the next run.
class TemporarySettings
{
public:
    TemporarySettings() { useSettingsFile(m_folder.filePath(QStringLiteral("kelvraCan.ini"))); }
    ~TemporarySettings() { useSettingsFile({}); }
    TemporarySettings(const TemporarySettings &) = delete;
    TemporarySettings &operator=(const TemporarySettings &) = delete;

private:
    QTemporaryDir m_folder;
};
