// The scribex command line: subcommands, their options and their help.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scribex {

// An argument the command cannot use; what() is the one line to print.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { help, convert, settings, insert_media, insert_3d, video_settings, edit_image };

struct Options {
    Command command = Command::help;
    std::string help_topic;  // help on this subcommand ("" for the overview)
    bool help = false;

    std::string deck;              // convert and the commands working on a deck
    std::string output;            // -o
    std::string settings_file;     // --settings
    std::vector<std::string> set;  // --set name=value, in order
    std::optional<int> route;      // --route print|emf
    std::string slides;            // --slides 1-3,5 or current or selection
    bool silent = false;
    std::string request = "convert";  // convert, share, review, sign
    bool share_synchronous = false;   // --synchronous
    std::string action_target;
    int ppt_version = 16;
    bool ask_passwords = false;
    std::string open_password_file, permissions_password_file;

    bool list_settings = false;     // settings --list
    std::string media, skin, size;  // insert-media, video-settings
    std::string model;              // insert-3d: the U3D file
    int edit_action = 0;            // edit-image --action
    int edit_slide = 0;             // edit-image --slide (0: nothing selected)
    std::string edit_shape;         // edit-image --shape
};

// Throws UsageError.
Options parse(const std::vector<std::string>& args);
// The help text of a subcommand (or the overview for "").
std::string help_text(const std::string& topic);
const char* command_name(Command c);

}  // namespace scribex
