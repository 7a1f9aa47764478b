// SPDX-License-Identifier: MIT
#include "toolkit/runtime_error.h"

#include "toolkit/text/codepage437.h"

namespace tk {

RuntimeError::RuntimeError(const std::string& message, const std::string& where)
    : std::runtime_error(GlyphText(message)), where_(GlyphText(where)) {}

void RuntimeError::set_module_if_unset(const std::string& module) {
  // The first module recorded stays, so a later call further out cannot replace the one nearest
  // the error.
  if (module_.empty()) module_ = GlyphText(module);
}

}  // namespace tk
