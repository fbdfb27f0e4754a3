// What the command line tells the product's server for one run. The host
// process and the server share the environment, so these variables carry
// the run's choices; none of them ever carries a password.
#pragma once

namespace product::env {

// Path of the settings file (else $XDG_CONFIG_HOME/scribex/settings.json).
inline constexpr const char* kSettings = "SCRIBEX_SETTINGS";
// Single settings for this run, "name=value" pairs separated by newlines;
// they override the file and are never written back.
inline constexpr const char* kSetOverrides = "SCRIBEX_SET";
// The video-settings dialog's answers: the media file (a Linux or Windows
// path), the skin file name, and the player size as WIDTHxHEIGHT.
inline constexpr const char* kMediaFile = "SCRIBEX_MEDIA_FILE";
inline constexpr const char* kMediaSkin = "SCRIBEX_MEDIA_SKIN";
inline constexpr const char* kMediaSize = "SCRIBEX_MEDIA_SIZE";
// How long the status dialog waits for a print job to complete, in ms.
inline constexpr const char* kPrintWaitMs = "SCRIBEX_PRINT_WAIT_MS";

}  // namespace product::env
