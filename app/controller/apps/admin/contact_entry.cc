/*
 * Decides on the trimmed text, so input of spaces alone counts as empty, and each answer sets
 * exactly one of `value` and `error`.
 */
#include "app/controller/apps/admin/contact_entry.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/phone_utils.h"
#include "app/helpers/utils/validators/russian_org_validators.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

ContactCheck check_contact_entry(OrgContactKind kind, const std::string& typed) {
  const std::string text = text::trim(typed);
  if (kind == OrgContactKind::email) {
    if (text.empty()) return {std::nullopt, tr("admin_email_invalid")};
    return {text, std::nullopt};
  }
  if (text.empty()) return {std::nullopt, tr("admin_phone_required")};
  if (auto message = RussianOrgValidators::validate_phone(text)) return {std::nullopt, *message};
  // Normalised only after validation has passed, so a refused number never reaches the conversion
  // to the stored form.
  return {PhoneUtils::normalize_to_storage(text), std::nullopt};
}

}  // namespace app
