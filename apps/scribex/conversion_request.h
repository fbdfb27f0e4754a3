// The Office host's request objects for the conversion export, filled from
// the command line: IConversionRequest, its IRequestSecurity and the
// request record passed as VT_RECORD.
#pragma once

#include <map>
#include <string>

#include "comdef.h"
#include "product/conversion_request.h"

namespace product {
class SettingsStore;
}

namespace scribex {

struct Options;
struct Passwords;

// The action kinds of a request.
enum ActionKind : long { kSilent = 0, kConvert = 1, kShare = 2, kReview = 3, kViewTarget = 7, kSign = 8 };

// A request carrying the settings (the store), what the command line asks
// for, and the passwords (moved into the security object, in memory only).
// The result holds one reference.
IConversionRequest* make_conversion_request(const Options& options, const product::SettingsStore& settings,
                                            Passwords& passwords);

// The kind a command line asks for: passwords travel only with a request
// that carries its settings, so they make it a silent one.
long action_kind(const Options& options, bool has_passwords);

}  // namespace scribex
