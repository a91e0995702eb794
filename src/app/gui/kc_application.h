#pragma once

// Gives the application its title "kelvraCan" (the caption of the error
// display and the task bar) and makes Qt's own dialogs speak German.
void setUpApplication();
