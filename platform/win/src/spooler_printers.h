// The printers the registry lists, their papers and their DEVMODEW.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winspool.h"

namespace win::spooler {

struct Printer {
    std::u16string name;
    std::u16string port;
    std::u16string driver;
    std::vector<uint8_t> default_devmode;  // "Default DevMode", may be empty
};

std::vector<Printer> list();
std::optional<Printer> find(std::u16string_view name);  // compared without case
std::optional<std::u16string> default_name();

// A paper the printers offer; sizes in tenths of a millimetre, portrait.
struct Paper {
    short id;
    const char16_t* name;
    short width;
    short length;
};
const std::vector<Paper>& papers();
const Paper* paper_by_id(short id);
const Paper* paper_by_name(std::u16string_view name);

// The printer's DEVMODEW: the driver's defaults with the registry's
// "Default DevMode" merged in.
DEVMODEW default_devmode(const Printer& printer);
// Takes the fields dmFields marks from `in` (only those within its dmSize),
// keeping the current value where the new one is out of range. False for a
// devmode whose dmSize cannot hold dmFields.
bool merge(DEVMODEW& into, const DEVMODEW& in);

std::optional<Printer> printer_of(HANDLE printer_handle);

}  // namespace win::spooler
