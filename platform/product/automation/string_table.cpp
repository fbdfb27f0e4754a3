/*
 * Looks up the product's user-visible English texts by number. One map, built on the first lookup
 * and never changed afterwards, holds the texts as views of string literals; the one public
 * function searches it and hands back the view it finds, or an empty one. Nothing is copied or
 * formatted on the way: placeholders such as %d and %s come back as they stand, to be filled after
 * the lookup. The map is the only state, and since it is only read once built, lookups need no
 * lock and may come in any order.
 */
#include "string_table.h"

#include <unordered_map>

namespace product {

namespace {

// The map sits inside a function, so it exists whenever it is first asked for, even from another
// file's static initialiser, where the order of construction between files is not fixed. The
// reference is const, so no lookup can add or change an entry.
const std::unordered_map<int, std::u16string_view>& table() {
    // C++ constructs a function-local static once, even when several threads arrive together. The
    // views point at literals, which live as long as the program; an entry made from a temporary
    // string would dangle. A repeated id compiles, but only one of its texts is kept. Some texts
    // stand under two ids, such as 211 and 934, and a lookup matches the exact id, so new wording
    // has to go into both entries to keep them alike.
    static const std::unordered_map<int, std::u16string_view> texts = {
        {169, u"Attaching the source presentation..."},
        {186, u"Creating bookmarks..."},
        {202, u"PowerPoint 2000 must save this presentation before it can be converted. Please save it and try again."},
        {208, u"The presentation could not be reopened. Try again?"},
        {209, u"All slides of this presentation are hidden. Show at least one slide, or convert hidden slides, and try again."},
        {210, u"The state of the presentation could not be saved, so the conversion was stopped."},
        {211, u"Bookmarks can only be created when every page shows one slide. Continue without bookmarks?"},
        {212, u"Tags can only be added when slides are printed. Continue without tagging?"},
        {213, u"Tags can only be added when slides are printed one per page. Continue without tagging?"},
        {214, u"There is no open presentation to convert."},
        {245, u"The PDF library could not be loaded. Please repair the installation."},
        {251, u"The presentation could not be printed to the PDF printer."},
        {253, u"The PDF file could not be created."},
        {491, u"Preparing slide %d..."},
        {492, u"Processing page %d..."},
        {574, u"Slide %d"},
        {575, u"Please select the slides to convert in the slide pane."},
        {576, u"PowerPoint cannot tell which slides are selected while the outline is shown. Select the slides in the slide pane."},
        {599, u"Comment"},
        {600, u"Slide comment"},
        {650, u"This presentation has comments. Convert the comments to PDF comments?"},
        {724, u"No slides are selected. Select the slides to convert and try again."},
        {734, u"Tagging table %d..."},
        {750, u"None of the chosen slides can be converted."},
        {751, u"This presentation has no slides to convert."},
        {758, u"%s cannot be tagged for this output, so the file will be %s instead of %s. Continue?"},
        {759, u"%s cannot be tagged unless slides are printed one per page, so the file will be %s instead of %s. Continue?"},
        {797, u"The slide is larger than the PDF printer's largest paper. Scale it to fit the page?"},
        {934, u"Bookmarks can only be created when every page shows one slide. Continue without bookmarks?"},
        {935, u"Tags can only be added when slides are printed. Continue without tagging?"},
        {936, u"Tags can only be added when slides are printed one per page. Continue without tagging?"},
        {937, u"%s cannot be tagged for this output, so the file will be %s instead of %s. Continue?"},
        {938, u"%s cannot be tagged unless slides are printed one per page, so the file will be %s instead of %s. Continue?"},
        {947, u"Security cannot be applied while FIPS mode is on."},
        {953, u"Password security cannot be applied while FIPS mode is on. Turn security off or leave FIPS mode."},
        {1007, u"The slide ranges name no slide of this presentation."},
        {1065, u"The media file could not be used. Choose another file."},
        {1240, u"Embedded object "},
        {2999, u"Protected view is on: the PDF opens in protected view."},
        {3003, u"Lumora Scribex"},
        {3004, u"Converting to PDF..."},
        {3009, u"Opening the PDF..."},
        {3023, u"Writing the document structure..."},
        {3063, u"The mail could not be sent: Outlook is not available."},
        {3065, u"The mail could not be sent: no mail profile is set up."},
        {3066, u"The mail could not be sent: the attachment is too large."},
        {3067, u"The mail could not be sent: the attachment could not be read."},
        {3068, u"The mail could not be sent: Outlook refused the message."},
        {3069, u"The mail could not be sent: the user cancelled."},
        {3073, u"The mail could not be sent: the recipient is unknown."},
        {3074, u"The mail could not be sent: Outlook is busy."},
        {3075, u"The mail could not be sent: there is not enough memory."},
        {3076, u"The mail could not be sent: the mail system failed."},
        {3082, u"The mail could not be sent: the login failed."},
        {3084, u"The mail could not be sent: the message is too large."},
        {3085, u"The mail could not be sent: too many files."},
        {3086, u"The mail could not be sent: too many recipients."},
        {3087, u"The mail could not be sent."},
        {3093, u"The PDF printer is not installed. Please repair Lumora %s."},
        {3105, u"The PDF file could not be copied to its final name. Check that the folder is writable and the file is not open."},
        {3106, u"The PDF printer did not finish the PDF file."},
        {3133, u"The job options of the conversion settings are not valid. Choose other job options."},
        {3135, u"The presentation has changed. Save it before converting?"},
        {3180, u"Finishing..."},
        {3224, u"The presentation is still not saved, so it cannot be converted."},
        {3226, u"%s already exists. Replace it?"},
        {3248, u"The PDF file could not be saved with the chosen options. Try again with other options?"},
        {3249, u"The PDF file could not be saved."},
        {3361, u"Lumora"},
        {3428, u"Lumora Scribex %s for PowerPoint"},
        {3443, u"The slide is too small for the PDF printer's paper."},
        {3451, u"Animations"},
        {3479, u"The file name is longer than 255 characters. Choose a shorter name."},
        {3500, u"This presentation contains macros that will not be converted. Continue?"},
        {3646, u"The language files of the product are damaged. Please repair the installation."},
        {3647, u"The sensitivity label of this presentation does not allow exporting it to PDF."},
        {33006, u"The media player is missing from the installation."},
        {33008, u"The folder %s could not be created."},
        {33051, u"The media player control was blocked. Open the help page about inserting media?"},
        {33101, u"The media player control could not be created."},
        {33132, u"A message was suppressed because the request is silent."},
        {33133, u"%s shared with you"},
        {33134, u"Here is the link to %s:"},
        {33135, u"Shared with Lumora."},
        {33136, u"The PDF could not be shared. Please try again later."},
        {33143, u"Shared with Lumora. Recipients can view and comment."},
        {33145, u"Unable to edit this image because it may be locked or read-only. Please try selecting another one."},
        {33146, u"An image is already being edited in PowerPoint. Please close that image before opening a new one."},
        {33147, u"Edit image with Torvane Brisko"},
        {33148, u"Edit image"},
        {33149, u"Remove background"},
        {33150, u"Crop image"},
    };
    return texts;
}

}  // namespace

// The view stays valid for the life of the program, so a caller may keep it without a copy. The
// order and kind of the placeholders bind whoever fills them: 491 takes one integer, while 758
// takes three strings, first what cannot be tagged, then what the file will be, then what it will
// not be. Rewording such a text must keep that sequence.
std::u16string_view english_text(int id) {
    // find leaves the map as it is; operator[] would insert an entry for an unknown id and does
    // not compile on a const map.
    auto it = table().find(id);
    // An id without an entry, such as 170, is no error: the result has length zero and a null data
    // pointer, so a caller that must notice it tests empty().
    return it == table().end() ? std::u16string_view() : it->second;
}

}  // namespace product
