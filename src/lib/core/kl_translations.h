#pragma once

// Installs Qt's own German catalogue, so that Qt's dialogs, its command-line
// help and the system reasons it words (a file that cannot be opened) speak
// German like the rest of the program. Call once after the application object
// exists.
void installQtGermanTranslations();
