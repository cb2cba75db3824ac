// SPDX-License-Identifier: MIT
// One job per export call: it makes its own inputs from a seed (buffers,
// device contexts, windows), makes the call and returns what the call left
// behind, so that the same job run on any thread at any time must give the
// same outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvrn::test {

using Outcome = std::vector<uint32_t>;

struct Job {
  std::string name;
  std::function<Outcome()> run;
};

// The jobs of each export family, a few seeds each.
std::vector<Job> kernel_jobs();
std::vector<Job> blur_jobs();
std::vector<Job> stretch_jobs();
std::vector<Job> background_jobs();

}  // namespace kvrn::test
