// Constructors of the server's objects; each returns a new object holding
// one reference, owned by the caller.
#pragma once

#include <memory>

#include "comdef.h"

namespace product {

class SettingsStore;

IDispatch* new_product_object();
IDispatch* new_settings_object(std::shared_ptr<SettingsStore> store);
IDispatch* new_job_options_object();
IDispatch* new_strings_object();
IDispatch* new_status_dialog();
IDispatch* new_application_info();
IDispatch* new_yes_no_dialog();
IDispatch* new_video_settings_object();

// The video-settings dialog, shared by the product object and application
// information (both answer dispatch id 39): prints the run's media options.
bool show_video_settings_summary(const std::u16string& host, long mode);

}  // namespace product
