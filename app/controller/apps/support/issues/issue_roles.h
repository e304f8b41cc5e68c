// The signed-in user's role bits as the issue screens read them: privileged
// (root or admin) and root, resolved by name from the role table.
#pragma once

namespace app {

bool signed_in_user_privileged();
bool signed_in_user_root();

}  // namespace app
