/*
 * Keeps one borrowed pointer for the whole process; installing another replaces it without
 * deleting the old.
 */
#include "ui/application_delegate.h"

namespace {
ApplicationDelegate *installed = nullptr; // main thread only
} // namespace

ApplicationDelegate *ApplicationDelegate::current() { return installed; }

void ApplicationDelegate::install(ApplicationDelegate *delegate) { installed = delegate; }
