#pragma once

#include <optional>
#include <string>

// The app's user defaults: string values by key, kept in an INI file under the user's config
// folder ($XDG_CONFIG_HOME/nocterra/nocterra.conf), readable by later launches. The file's place
// is looked up on every call, so a changed environment is followed. Safe to call from any thread.
class UserDefaults {
public:
    // The app's defaults, created on first use and kept for the life of the process.
    static UserDefaults &standard();

    // The value stored under `key`, or none. Keys are plain names without '/' or '\'.
    std::optional<std::string> stringForKey(const std::string &key) const;

    // Stores `value` under `key` and writes the file. False, with the reason in the log, when the
    // file cannot be written.
    bool setString(const std::string &key, const std::string &value);

    // The truth value under `key` ("true" or "false"), or `fallback` when there is none or it
    // is neither.
    bool boolForKey(const std::string &key, bool fallback) const;
    // Stores `value` as "true" or "false"; false when the file cannot be written (see setString).
    bool setBool(const std::string &key, bool value);

    // Where the values are kept.
    std::string filePath() const;
};
