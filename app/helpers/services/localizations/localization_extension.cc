#include "app/helpers/services/localizations/localization_extension.h"

namespace app {
namespace {

// The one process-wide binding of the shell: every view calls tr() without
// being handed the translator. Set and reset only by CurrentTranslator.
const Translator* g_current = nullptr;

}  // namespace

CurrentTranslator::CurrentTranslator(const Translator& translator) : previous_(g_current) {
  g_current = &translator;
}

CurrentTranslator::~CurrentTranslator() {
  g_current = previous_;
}

const Translator* CurrentTranslator::get() noexcept {
  return g_current;
}

std::string tr_lookup(std::string_view key, const std::vector<TrParam>& params) {
  if (const Translator* translator = CurrentTranslator::get()) return translator->translate(key, params);
  return Translator::fill(Translator::key_words(key), params);
}

}  // namespace app
