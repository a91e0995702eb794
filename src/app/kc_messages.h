#pragma once

#include <QString>

// Texts the program and the command-line converter both show.

// A list whose header check failed.
QString listFormatHeadline();
QString listFormatMessage();

// A download that failed.
QString downloadFailedHeadline();
QString downloadFailedMessage();
