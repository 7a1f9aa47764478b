#include "fuzz_folder.h"

#include "support/temp_dir.h"

namespace fuzz {

const std::filesystem::path& FuzzFolder() {
  static const testing_support::TempDir folder;
  return folder.path();
}

}  // namespace fuzz
