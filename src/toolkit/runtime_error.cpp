#include "toolkit/runtime_error.h"

#include <utility>

namespace tk {

RuntimeError::RuntimeError(const std::string& message, std::string where)
    : std::runtime_error(message), where_(std::move(where)) {}

void RuntimeError::set_module_if_unset(const std::string& module) {
  if (module_.empty()) module_ = module;
}

}  // namespace tk
