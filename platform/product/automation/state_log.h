// The product's records under the user's state folder
// ($XDG_STATE_HOME/scribex, else ~/.local/state/scribex): analytics events
// and the requests the product answered, one JSON object per line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace product {

std::string state_folder();
// Appends one line to state_folder()/name; false when it cannot.
bool append_json_line(const std::string& name, const nlohmann::json& record);
// Seconds since the epoch with milliseconds, for the records' "time".
double now_seconds();

}  // namespace product
