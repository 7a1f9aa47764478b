// SPDX-License-Identifier: MIT
#pragma once
// Pinning a benchmark to the cores that are free now, so that its figures
// hold on a machine busy with other work: the benchmark and every program it
// starts then share those cores only.
#include <string>
#include <vector>

namespace bench {

// Looks at how busy each core this process may use was over a quarter of a
// second and keeps the process (and the programs it starts from now on) on
// the count least busy ones. Returns a line for the report naming them and
// how busy they were, or why nothing was pinned.
std::string PinToFreeCores(int count);

}  // namespace bench
