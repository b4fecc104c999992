#pragma once

#include <string>

// The app's folders. The home is $NOCTERRA_HOME when set, otherwise $XDG_DATA_HOME/nocterra
// (~/.local/share/nocterra). The folders are not created here.
namespace paths {

std::string appHome();

// <home>/Documents: the user's document directory of the app.
std::string documentsDir();

// <home>/Library/Application Support.
std::string applicationSupportDir();

} // namespace paths
