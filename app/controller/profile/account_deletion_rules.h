// What the deletion form shows of the owned workspaces in a deletion
// challenge.
#pragma once

#include <string>

#include "app/domain/entities/date_time.h"

namespace app {

// A balance line is shown when the balance, read with "," as a decimal
// point, is a number greater than 0.
bool shows_workspace_balance(const std::string& balance);

// The end of a subscription as the screens write a date with its time.
std::string format_subscription_end(const DateTime& time);

}  // namespace app
