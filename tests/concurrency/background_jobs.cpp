// SPDX-License-Identifier: MIT
#include "tests/concurrency/jobs.h"
#include "tests/concurrency/placement_scene.h"

namespace kvrn::test {

// Makes one job per placement, each painting a scene of its own. The lambda refers to the table
// entry itself, not to the loop variable, so the table must outlive the jobs.
std::vector<Job> background_jobs() {
  std::vector<Job> jobs;
  for (const Placement& placement : placements) {
    jobs.push_back({placement.name, [&placement] {
                      Scene scene;
                      placement.paint(scene);
                      Outcome out = scene.pixels();
                      // The canvas rectangle follows the pixels, so a difference in it counts too.
                      for (LONG field : {scene.canvas.left, scene.canvas.top, scene.canvas.right,
                                         scene.canvas.bottom}) {
                        out.push_back(static_cast<uint32_t>(field));
                      }
                      return out;
                    }});
  }
  return jobs;
}

}  // namespace kvrn::test
