/*
 * Turns the program's arguments into an Options value, or throws UsageError with the line to
 * print. One table maps each subcommand name to its Command value and help text; parsing, help
 * lookup and the way back from value to name all read it. Parsing runs from left to right: the
 * first argument picks the command, the command decides which further options are accepted, and
 * the rules that tie options to each other are checked after the last argument. The file system is
 * not touched here, so a path in the result may still name nothing.
 */
#include "command_line.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace scribex {

namespace {

// help points at a string literal, so it stays valid for the whole run and is not freed.
struct Entry {
    Command command;
    const char* help;
};

// Built on the first call and kept until the program ends, so parse and command_name may hold
// references and pointers into it. Command::help has no row: parse and command_name treat it on
// their own.
const std::map<std::string, Entry>& commands() {
    static const std::map<std::string, Entry> table = {
        {"convert",
         {Command::convert,
          "usage: scribex convert DECK.pptx [-o OUT.pdf] [options]\n"
          "Converts a presentation to a tagged PDF through the PowerPoint module.\n"
          "  -o, --output OUT.pdf      the PDF to write (default: beside the deck)\n"
          "  --settings FILE           the settings file (default: $XDG_CONFIG_HOME/scribex/settings.json)\n"
          "  --set NAME=VALUE          one setting for this run (repeatable; scribex settings --list)\n"
          "  --route print|emf         print on the PDF printer, or render through the engine\n"
          "  --slides RANGES|current|selection   e.g. 1-3,5\n"
          "  --request convert|share|review|sign the hand-off asked for; share shares the PDF\n"
          "                            as a link, as the Home tab's Share button does\n"
          "  --synchronous             with --request share: the link is asked for and answered\n"
          "                            at once (test automation), no upload and no mail\n"
          "  --action-target TEXT      what the viewer opens the PDF at\n"
          "  --silent                  a silent request: no questions, the request's own settings\n"
          "  --ppt-version N           the PowerPoint version to play (9 to 16; default 16)\n"
          "  --ask-passwords           prompt for the open and permissions passwords\n"
          "  --open-password-file F    read the open password from F (first line)\n"
          "  --permissions-password-file F  read the permissions password from F\n"
          "Passwords live only in memory: they are never written to the settings file or a log.\n"
          "Exit status: 0 converted, 1 the conversion failed, 2 bad arguments, 3 not available.\n"}},
        {"settings",
         {Command::settings,
          "usage: scribex settings [--list] [--settings FILE] [--set NAME=VALUE]...\n"
          "Shows the conversion settings dialog of the PowerPoint module.\n"
          "  --list   list every setting with its type and current value, without the module\n"}},
        {"insert-media",
         {Command::insert_media,
          "usage: scribex insert-media DECK.pptx --media FILE [--skin SKIN] [--size WxH]\n"
          "Inserts a video or sound into the current slide as the product's player, with its\n"
          "files in the deck's companion Assets folder, and saves the deck; when no player\n"
          "was added the deck is left as it was and the command fails.\n"
          "  --skin   the player skin, a file name in the install's Multimedia Skins folder\n"
          "  --size   the player size in pixels\n"}},
        {"insert-3d",
         {Command::insert_3d,
          "usage: scribex insert-3d DECK.pptx --file MODEL.u3d\n"
          "Inserts the 3D control showing a U3D model into the current slide; the deck is saved\n"
          "only when the object was inserted.\n"}},
        {"video-settings",
         {Command::video_settings,
          "usage: scribex video-settings DECK.pptx [--media FILE] [--skin SKIN] [--size WxH]\n"
          "Shows the product's video settings for the presentation.\n"}},
        {"edit-image",
         {Command::edit_image,
          "usage: scribex edit-image DECK.pptx --slide N --shape NAME [--action 0|1|2|3]\n"
          "Selects the picture NAME on slide N and edits it in the companion editor: 0 and 1\n"
          "edit, 2 removes the background, 3 crops. The deck is saved with the edited picture.\n"
          "Without --slide and --shape nothing is selected, and the edit is refused.\n"}},
    };
    return table;
}

// The fallback of help_text. The list of commands is written by hand, so a new row in commands()
// needs a line here too.
const char* kOverview =
    "usage: scribex COMMAND [options]\n"
    "Plays PowerPoint and the Office host for the PowerPoint module of Lumora Scribex.\n"
    "Commands:\n"
    "  convert          convert a presentation to a tagged PDF\n"
    "  settings         show the conversion settings\n"
    "  insert-media     insert a video or sound\n"
    "  insert-3d        insert a 3D object\n"
    "  video-settings   show the video settings\n"
    "  edit-image       edit the selected picture in the companion editor\n"
    "scribex COMMAND --help tells more.\n";

// Does not return, so the code after a failed check in parse runs only with an accepted value. The
// command's name is put in front here; callers pass the rest of the sentence.
[[noreturn]] void fail(const std::string& command, const std::string& what) {
    throw UsageError("scribex " + command + ": " + what);
}

// Accepts a decimal number from lo to hi, both included. With 9 and 16, "16" gives 16, while "17",
// "16x" and "" end in fail. Leading blanks and a sign pass, because strtol takes them.
int parse_int(const std::string& command, const std::string& option, const std::string& text, int lo, int hi) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so *end is non-zero for the x of "16x".
    // Empty text would look like a clean 0 and needs its own test. A number too big for long comes
    // back clamped to the type's limit and then misses the range.
    if (text.empty() || *end || n < lo || n > hi)
        fail(command, option + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" +
                          text + "\"");
    // The value lies between two ints by now, so the cast loses nothing.
    return int(n);
}

// parse asks this twice: to take a bare argument as the deck, and to demand a deck at the end. A
// new Command value counts as working on a deck unless it is excluded here.
bool takes_deck(Command c) { return c != Command::settings && c != Command::help; }

}  // namespace

const char* command_name(Command c) {
    // Bound by reference on purpose: the pointer returned must lead into the static table, not
    // into a copy that ends with the loop.
    for (const auto& [name, entry] : commands())
        if (entry.command == c) return name.c_str();
    return "help";
}

std::string help_text(const std::string& topic) {
    // An unknown topic is no error: like the empty string, which is no key of the table, it gets
    // the overview.
    auto it = commands().find(topic);
    return it == commands().end() ? kOverview : it->second.help;
}

// Options and the deck may come in any order. A repeated option replaces its earlier value, except
// --set, which adds to a list. --help, --settings, --set and --ppt-version work with every
// command; the other options are tied to the commands that use them.
Options parse(const std::vector<std::string>& args) {
    Options o;
    // No arguments at all counts as asking for help. The empty test has to come first, since the
    // others read args[0].
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        o.help = true;
        // "help convert" sets the topic to convert; an unknown name leaves it empty, which selects
        // the overview.
        if (args.size() > 1 && commands().count(args[1])) o.help_topic = args[1];
        return o;
    }
    auto found = commands().find(args[0]);
    if (found == commands().end())
        throw UsageError("scribex: unknown command \"" + args[0] + "\"; scribex --help lists the commands");
    const std::string& name = found->first;
    o.command = found->second.command;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop's own step then
        // passes both. In "convert a.pptx -o b.pdf" i goes from 2 to 3 and the next turn starts at
        // 4. The value is taken as it stands, even with a leading dash.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) fail(name, a + " needs a value");
            return args[++i];
        };
        // Returns before the closing checks, so "convert --help" needs no deck. A bad argument
        // further left has already thrown.
        if (a == "--help" || a == "-h") {
            o.help = true;
            o.help_topic = name;
            return o;
        } else if (a == "--settings")
            o.settings_file = value();
        else if (a == "--set") {
            std::string v = value();
            // The name must not be empty but the value may be: "x=" passes, "=x" and "x" do not.
            if (v.find('=') == std::string::npos || v[0] == '=')
                fail(name, "--set takes NAME=VALUE, not \"" + v + "\"");
            o.set.push_back(v);
        } else if (o.command == Command::settings && a == "--list")
            o.list_settings = true;
        else if (o.command == Command::convert && (a == "-o" || a == "--output"))
            o.output = value();
        else if (o.command == Command::convert && a == "--route") {
            std::string v = value();
            // route is an optional, so print, whose number is 0, still differs from an option that
            // was not given.
            if (v == "print")
                o.route = 0;
            else if (v == "emf")
                o.route = 1;
            else
                fail(name, "--route takes print or emf, not \"" + v + "\"");
        } else if (o.command == Command::convert && a == "--slides")
            o.slides = value();
        else if (o.command == Command::convert && a == "--silent")
            o.silent = true;
        else if (o.command == Command::convert && a == "--request") {
            // action_kind and the request object compare these words again as plain strings, so a
            // new word has to be handled there as well.
            o.request = value();
            if (o.request != "convert" && o.request != "share" && o.request != "review" && o.request != "sign")
                fail(name, "--request takes convert, share, review or sign, not \"" + o.request + "\"");
        } else if (o.command == Command::convert && a == "--synchronous")
            o.share_synchronous = true;
        else if (o.command == Command::convert && a == "--action-target")
            o.action_target = value();
        else if (a == "--ppt-version")
            o.ppt_version = parse_int(name, a, value(), 9, 16);
        else if (o.command == Command::convert && a == "--ask-passwords")
            o.ask_passwords = true;
        else if (o.command == Command::convert && a == "--open-password-file")
            o.open_password_file = value();
        else if (o.command == Command::convert && a == "--permissions-password-file")
            o.permissions_password_file = value();
        else if ((o.command == Command::insert_media || o.command == Command::video_settings) && a == "--media")
            o.media = value();
        else if ((o.command == Command::insert_media || o.command == Command::video_settings) && a == "--skin")
            o.skin = value();
        else if ((o.command == Command::insert_media || o.command == Command::video_settings) && a == "--size") {
            o.size = value();
            int w = 0, h = 0;
            char x = 0;
            // All three conversions must succeed with an x between the numbers: "640x360" passes,
            // "640x" fails on the count, "640X360" on the letter and "0x360" on the width. w and h
            // serve this check only; o.size keeps the text.
            if (std::sscanf(o.size.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w <= 0 || h <= 0)
                fail(name, "--size takes WIDTHxHEIGHT in pixels, such as 640x360, not \"" + o.size + "\"");
        } else if (o.command == Command::insert_3d && a == "--file")
            o.model = value();
        else if (o.command == Command::edit_image && a == "--action")
            o.edit_action = parse_int(name, a, value(), 0, 3);
        else if (o.command == Command::edit_image && a == "--slide")
            o.edit_slide = parse_int(name, a, value(), 1, 1000000);
        else if (o.command == Command::edit_image && a == "--shape")
            o.edit_shape = value();
        else if (!a.empty() && a[0] == '-')
            fail(name, "unknown option " + a + "; scribex " + name + " --help lists the options");
        else if (takes_deck(o.command) && o.deck.empty())
            o.deck = a;
        else
            fail(name, "unexpected argument \"" + a + "\"");
    }
    // These checks wait for the last argument because the order is free: --request share may
    // follow --synchronous.
    if (takes_deck(o.command) && o.deck.empty()) fail(name, "no presentation given; name the .pptx file to work on");
    // video-settings takes --media too, but works without it.
    if (o.command == Command::insert_media && o.media.empty()) fail(name, "--media names the video or sound to insert");
    if (o.command == Command::insert_3d && o.model.empty()) fail(name, "--file names the U3D model to insert");
    // request starts as "convert", so --synchronous on its own is refused as well.
    if (o.share_synchronous && o.request != "share") fail(name, "--synchronous goes with --request share");
    // Compares two yes-or-no answers, slide given and shape given. Slide 2 without a shape is true
    // against false and fails; with neither, the check passes and select_picture refuses the edit
    // later.
    if ((o.edit_slide > 0) != !o.edit_shape.empty())
        fail(name, "--slide and --shape go together: name the picture's slide and shape");
    // read_passwords would let a file's password replace the typed one, so the two sources are not
    // allowed together.
    if (o.ask_passwords && (!o.open_password_file.empty() || !o.permissions_password_file.empty()))
        fail(name, "--ask-passwords and the password files exclude each other; choose one");
    return o;
}

}  // namespace scribex
